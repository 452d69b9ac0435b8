#include "rename/renameplan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

#include "rename/checks.h"
#include "model/cp932.h"
#include "model/encoding.h"
#include "model/namerules.h"

namespace velmaro {
namespace {

// Multiplies 64 by 64 bits and folds the 128-bit product: the mixing step
// of the hash below.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) noexcept
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t load8(const char *bytes) noexcept
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Names are short: eight bytes a step, inline, and both halves of the
// result well mixed (the table takes its slot from the low bits and its tag
// from the high ones).
std::size_t hashOf(std::string_view name) noexcept
{
    constexpr std::uint64_t K0 = 0xa0761d6478bd642full;
    constexpr std::uint64_t K1 = 0xe7037ed1a0b428dbull;
    const char *p = name.data();
    std::size_t n = name.size();
    std::uint64_t h = K0 ^ n;
    for (; n >= 8; n -= 8, p += 8)
        h = fold(h ^ load8(p), K1);
    if (n != 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = fold(h ^ tail, K1);
    }
    return static_cast<std::size_t>(fold(h, K0));
}

// True when every byte is below 0x80 and none is NUL: the name is the same
// in UTF-8. Eight bytes a step.
bool isPlainAscii(std::string_view name) noexcept
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    const char *p = name.data();
    std::size_t n = name.size();
    std::uint64_t bad = 0;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint64_t w = load8(p);
        bad |= w | ((w - Ones) & ~w);
    }
    for (; n != 0; --n, ++p) {
        const auto b = static_cast<unsigned char>(*p);
        bad |= b == 0 ? 0x80u : b;
    }
    return (bad & Highs) == 0;
}

// !IsValidNameText for a name known to be plain ASCII, where every byte
// is a character of its own.
bool holdsForbiddenAscii(std::string_view name) noexcept
{
    static constexpr std::array<bool, 128> forbidden = [] {
        std::array<bool, 128> table {};
        for (char c : ForbiddenNameChars)
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    bool any = false;
    for (char c : name)
        any |= forbidden[static_cast<unsigned char>(c) & 0x7F];
    return any;
}

} // namespace

std::string RowVerdictText(const RowVerdict &verdict, std::string_view otherName)
{
    const std::string other(otherName);
    switch (verdict.problem) {
    case RowProblem::None:
        return {};
    case RowProblem::ForbiddenChar: {
        // The warning of the execution, on one line.
        std::string text = Cp932ToUtf8Lossy(InvalidCharsMessage);
        text.erase(text.find("\r\n"), 2);
        return text;
    }
    case RowProblem::TooLong:
        return "ファイル名が長すぎます（" + std::to_string(MaxNameBytes) + "バイトまで）";
    case RowProblem::Duplicate:
        return "ファイル名が重複しています（" + other + " と同じ）";
    case RowProblem::NotBare:
        return "「.」と「..」はファイル名にできません";
    case RowProblem::NoDiskName:
        return "UTF-8 に正しく変換できません";
    case RowProblem::DiskNameTooLong:
        return "UTF-8 で" + std::to_string(MaxDiskNameBytes) + "バイトを超えます";
    case RowProblem::Occupied:
        switch (verdict.holder) {
        case RowVerdict::Folder:
            return "同じ名前のフォルダがあります";
        case RowVerdict::StayingRow:
            return "同じ名前のファイルがあります（" + other + " の名前は変わりません）";
        case RowVerdict::MakingRow:
            return "同じ名前になるファイルがあります（" + other + "）";
        case RowVerdict::Entry:
            break;
        }
        return "同じ名前のファイルがフォルダにあります";
    }
    return {};
}

// ---- NameTable: open addressing over ids, the names in one buffer.

void RenamePlan::NameTable::clear() noexcept
{
    m_bytes = std::string();
    m_starts = { 0 };
    m_slots = LargeVector<std::uint64_t>();
    m_mask = 0;
    m_lasting = 0;
    m_pass = 1;
}

void RenamePlan::NameTable::dropPassing()
{
    m_bytes.resize(m_starts[m_lasting]);
    m_starts.resize(m_lasting + 1);
    // A slot of an earlier pass is free; zeroed only once the 16-bit count
    // of passes wraps.
    m_pass = (m_pass + 1) & 0xFFFF;
    if (m_pass == 0) {
        for (std::uint64_t &slot : m_slots) {
            if ((slot >> 32 & 0xFFFF) != 0)
                slot = 0;
        }
        m_pass = 1;
    }
}

std::uint64_t RenamePlan::NameTable::slotKey(std::size_t hash, bool lasting) const noexcept
{
    return (static_cast<std::uint64_t>(hash) >> 48 << 48) | ((lasting ? 0 : m_pass) << 32);
}

bool RenamePlan::NameTable::isTaken(std::uint64_t slot) const noexcept
{
    const std::uint64_t pass = slot >> 32 & 0xFFFF;
    return static_cast<std::uint32_t>(slot) != 0 && (pass == 0 || pass == m_pass);
}

void RenamePlan::NameTable::reserve(std::size_t count, std::size_t bytes)
{
    std::size_t slots = 64;
    while (slots < 2 * count)
        slots *= 2;
    if (slots > m_slots.size())
        rehash(slots);
    m_starts.reserve(count + 1);
    m_bytes.reserve(bytes);
}

void RenamePlan::NameTable::prefetch(std::size_t hash) const noexcept
{
    // Tested on the mask: GCC 12 drops a prefetch that is tested on
    // m_slots.empty().
    if (m_mask != 0)
        __builtin_prefetch(m_slots.data() + (hash & m_mask));
}

std::uint32_t RenamePlan::NameTable::find(std::string_view name, std::size_t hash) const noexcept
{
    if (m_slots.empty())
        return NoId;
    const std::size_t mask = m_slots.size() - 1;
    const std::uint64_t tag = static_cast<std::uint64_t>(hash) >> 48;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = m_slots[slot];
        if (!isTaken(entry))
            return NoId;
        const auto id = static_cast<std::uint32_t>(entry) - 1;
        if (entry >> 48 == tag && this->name(id) == name)
            return id;
    }
}

void RenamePlan::NameTable::place(std::size_t hash, std::uint32_t id, bool lasting) noexcept
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (isTaken(m_slots[slot]))
        slot = (slot + 1) & mask;
    m_slots[slot] = slotKey(hash, lasting) | (id + 1);
}

std::uint32_t RenamePlan::NameTable::intern(
    std::string_view name, std::size_t hash, bool lasting, bool &added)
{
    added = false;
    if (const std::uint32_t id = find(name, hash); id != NoId)
        return id;
    // Up to four fifths full: a probe then stays within a line or two.
    if (5 * (static_cast<std::size_t>(size()) + 1) > 4 * m_slots.size())
        rehash(std::max<std::size_t>(64, 2 * m_slots.size()));
    added = true;
    const std::uint32_t id = size();
    m_bytes.append(name);
    m_starts.push_back(static_cast<std::uint32_t>(m_bytes.size()));
    place(hash, id, lasting);
    if (lasting)
        m_lasting = id + 1;
    return id;
}

void RenamePlan::NameTable::rehash(std::size_t slots)
{
    // The lasting names first, as they came: none of their probes then runs
    // through a slot of the pass.
    m_slots.assign(slots, 0);
    m_mask = slots - 1;
    for (std::uint32_t id = 0; id < size(); ++id)
        place(hashOf(name(id)), id, id < m_lasting);
}

RenamePlan::RenamePlan()
    : m_rows(2)
{
}

// The entry of a new name: the folder's entry of that name, or one that
// lasts until the next pass.
std::uint32_t RenamePlan::internName(std::string_view name, std::size_t hash)
{
    bool added = false;
    const std::uint32_t id = m_names.intern(name, hash, false, added);
    if (added)
        m_entries.emplace_back();
    return id;
}

// The entry of a name that an entry of the folder holds. The names of the
// pass go first: the folder's names are the lasting ones.
std::uint32_t RenamePlan::internFolderName(std::string_view name, std::size_t hash)
{
    if (m_names.size() != m_names.lasting())
        forgetNewNames();
    bool added = false;
    const std::uint32_t id = m_names.intern(name, hash, true, added);
    if (added) {
        m_entries.emplace_back();
        m_entries[id].inFolder = true;
    }
    return id;
}

void RenamePlan::forgetNewNames()
{
    m_names.dropPassing();
    m_entries.resize(m_names.lasting());
}

RenamePlan::Entry &RenamePlan::entry(std::uint32_t id)
{
    Entry &e = m_entries[id];
    if (e.stamp != m_stamp) {
        e.key = {};
        e.target = {};
        e.keyFirst = 0;
        e.stamp = m_stamp;
    }
    return e;
}

std::string_view RenamePlan::diskKey(std::string_view disk)
{
    if (!m_foldsCase)
        return disk;
    m_folded = FoldNameCase(disk);
    return m_folded;
}

void RenamePlan::setFolderNames(const std::vector<std::string> &unlisted, bool foldsCase,
    const std::vector<std::string> &folders, const FolderStamp &stamp)
{
    // A new folder: the memory of the last one goes back, so that loads one
    // after another do not add up.
    m_phase = Phase::None;
    m_foldsCase = foldsCase;
    m_folderStamp = stamp;
    m_previous = {};
    m_mapped = true;
    m_names.clear();
    m_entries = LargeVector<Entry>();
    // No row is mapped: the next pass maps them all (beginReset).
    m_rows = LargeVector<RowState>(2);
    m_touched = std::vector<Touched>();
    m_cycleRows = std::vector<int>();
    // Room for as many names again: the rows' files are often among these.
    std::size_t bytes = 0;
    for (const std::string &name : unlisted)
        bytes += name.size();
    m_names.reserve(2 * unlisted.size(), 2 * bytes);
    m_entries.reserve(unlisted.size());
    for (const std::string &name : unlisted) {
        const std::string_view key = diskKey(name);
        (void)internFolderName(key, hashOf(key));
    }
    for (const std::string &name : folders) {
        const std::string_view key = diskKey(name);
        m_entries[internFolderName(key, hashOf(key))].isFolder = true;
    }
}

// Each row's file from \p from to \p end as an entry of the folder.
// m_previous holds the rows' entries before, by row. The rows keep their
// order when they move (the filter drops some): each row's file is looked
// for among the previous rows a little after the one found last, by
// comparing names that lie in the table in row order, which costs far less
// than a lookup in the table. A row whose file stays where it was costs one
// comparison.
void RenamePlan::mapSlice(const RenameList &list, int from, int end)
{
    constexpr std::size_t LookAhead = 64;
    // Where no row was mapped before, each file is looked up in the table:
    // the hashes of the rows a little ahead are worked out first and their
    // slots fetched, so that the lookup finds them at hand.
    constexpr int Ahead = 16;
    constexpr int Ring = 32; // a power of two above Ahead
    std::array<std::size_t, Ring> hashes {};
    const bool hashAhead = m_previous.empty() && !m_foldsCase;
    const auto hashRow = [&](int row) {
        const std::size_t hash = hashOf(list.diskName(row));
        hashes[static_cast<std::size_t>(row) & (Ring - 1)] = hash;
        m_names.prefetch(hash);
    };
    if (hashAhead) {
        for (int r = from; r < end && r < from + Ahead; ++r)
            hashRow(r);
    }
    for (int r = from; r < end; ++r) {
        if (hashAhead && r + Ahead < end)
            hashRow(r + Ahead);
        RowState &s = m_rows[static_cast<std::size_t>(r)];
        s.source = NoId;
        if (list.diskName(r).empty())
            continue;
        const std::string_view disk = diskKey(list.diskName(r));
        const std::size_t limit = std::min(m_previous.size(), m_mapCursor + LookAhead);
        for (std::size_t j = m_mapCursor; j < limit; ++j) {
            if (m_previous[j] != NoId && m_names.name(m_previous[j]) == disk) {
                s.source = m_previous[j];
                m_mapCursor = j + 1;
                break;
            }
        }
        if (s.source == NoId) {
            const std::size_t hash
                = hashAhead ? hashes[static_cast<std::size_t>(r) & (Ring - 1)] : hashOf(disk);
            s.source = internFolderName(disk, hash);
        }
        m_entries[s.source].sourceRow = r;
    }
}

// The rows' files before a reset, by row; empty when no row is mapped.
std::vector<std::uint32_t> RenamePlan::unmapRows()
{
    std::vector<std::uint32_t> previous(m_rows.size());
    bool anyMapped = false;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        previous[r] = m_rows[r].source;
        if (m_rows[r].source == NoId)
            continue;
        anyMapped = true;
        m_entries[m_rows[r].source].sourceRow = 0;
    }
    // After a load (setFolderNames) no row is mapped: nothing to look for.
    if (!anyMapped)
        previous.clear();
    return previous;
}

void RenamePlan::beginReset(const RenameList &list)
{
    m_phase = Phase::None;
    m_previous = unmapRows();
    const auto count = static_cast<std::size_t>(list.rowCount());
    m_rows.assign(count, RowState {});
    // Room for every row's file and for one new name a row, so that
    // neither the table nor the entries grow while the pass runs.
    forgetNewNames();
    std::size_t bytes = 0;
    for (int r = 1; r < list.rowCount(); ++r)
        bytes += list.diskName(r).size();
    const std::size_t names = std::max<std::size_t>(m_names.size(), count) + count;
    m_names.reserve(names, std::max(m_names.bytes(), bytes) + bytes);
    m_entries.reserve(names);
    // The files of rows that the filter drops stay in the table: the folder
    // still holds their names. The mapping is the pass's first phase.
    m_mapped = false;
    m_mapCursor = 1;
    m_phase = Phase::Map;
    m_passRow = 1;
}

// The pass over the new names, once every row's file is mapped.
void RenamePlan::startRead()
{
    forgetNewNames();
    ++m_stamp;
    m_phase = Phase::Read;
    m_passRow = 1;
}

// A row's new name as the table will meet it: its hash and, when it is not
// plain ASCII or the folder ignores case, its name on disk (UTF-8, folded
// where the folder ignores case) and that name's hash.
RenamePlan::NewName RenamePlan::prepare(const RenameList &list, int row, std::string &disk)
{
    const std::string_view newName = list.cell(RenameList::ColNewName, row);
    NewName n;
    n.keyHash = hashOf(newName);
    n.diskSize = static_cast<std::uint32_t>(newName.size());
    if (isPlainAscii(newName)) {
        n.forbidden = holdsForbiddenAscii(newName);
        n.sameName = newName == list.diskName(row);
        if (!m_foldsCase)
            return n;
    } else {
        n.forbidden = !IsValidNameText(newName);
    }
    // Only a checked row of a name short enough is ever tried on disk.
    n.disk = NewName::Fails;
    if (list.isChecked(row) && newName.size() <= MaxNameBytes && Cp932ToDiskName(newName, disk)) {
        n.disk = NewName::Converted;
        n.diskSize = static_cast<std::uint32_t>(disk.size());
        n.sameName = disk == list.diskName(row);
        if (m_foldsCase)
            disk = FoldNameCase(disk);
        n.diskHash = hashOf(disk);
    }
    return n;
}

void RenamePlan::beginUpdate(const RenameList &list)
{
    if (m_rows.size() != static_cast<std::size_t>(list.rowCount()))
        return beginReset(list);
    // A reset still mapping the rows goes on: the pass after it reads every
    // new name as it is then.
    if (!m_mapped) {
        m_phase = Phase::Map;
        return;
    }
    startRead();
}

bool RenamePlan::advance(const RenameList &list, int rows)
{
    if (m_phase == Phase::None)
        return true;
    if (m_rows.size() != static_cast<std::size_t>(list.rowCount()))
        beginReset(list); // not to be relied on: the rows are mapped again
    const int count = list.rowCount();
    // Passes over the rows: after a reset, mapping each row's file; then
    // reading the new names into the groups, each row's own outcome, and the
    // outcomes that wait for other rows. Each slice covers \p rows rows of
    // one of them.
    int budget = rows;
    while (m_phase != Phase::None && budget > 0) {
        const int end = budget >= count - m_passRow ? count : m_passRow + budget;
        budget -= end - m_passRow;
        if (m_phase == Phase::Map)
            mapSlice(list, m_passRow, end);
        else if (m_phase == Phase::Read)
            readSlice(list, m_passRow, end);
        else if (m_phase == Phase::Evaluate)
            for (int r = m_passRow; r < end; ++r)
                evaluate(r);
        else
            for (int r = m_passRow; r < end; ++r)
                resolve(r);
        m_passRow = end;
        if (m_passRow == count) {
            m_passRow = 1;
            if (m_phase == Phase::Map) {
                m_mapped = true;
                m_previous = {};
                startRead();
            } else {
                m_phase = m_phase == Phase::Read ? Phase::Evaluate
                    : m_phase == Phase::Evaluate ? Phase::Resolve
                                                 : Phase::None;
            }
        }
    }
    return m_phase == Phase::None;
}

void RenamePlan::readSlice(const RenameList &list, int from, int end)
{
    // Each row is prepared (its hashes and name on disk) a few rows before
    // it is read, and the table's slots for its names are fetched then, so
    // that they are at hand when its turn comes. Rows come in order, so
    // every link appends and every group's first row is the first one met.
    // A slice reads only its own rows: the list may change between slices.
    constexpr int Ahead = 16;
    constexpr int Ring = 32; // a power of two above Ahead
    m_ahead.resize(Ring);
    const auto ahead = [this](int row) -> Prepared & {
        return m_ahead[static_cast<std::size_t>(row) & (Ring - 1)];
    };
    const auto prepareRow = [&](int row) {
        Prepared &p = ahead(row);
        p.name = prepare(list, row, p.disk);
        m_names.prefetch(p.name.keyHash);
        if (p.name.disk == NewName::Converted)
            m_names.prefetch(p.name.diskHash);
    };
    int prepared = from;
    for (; prepared < end && prepared < from + Ahead; ++prepared)
        prepareRow(prepared);
    for (int row = from; row < end; ++row) {
        if (prepared < end)
            prepareRow(prepared++);
        RowState &s = m_rows[static_cast<std::size_t>(row)];
        s.key = {};
        s.target = {};
        const Prepared &p = ahead(row);
        readRow(list, row, p.name, p.disk);
        if (s.tried) {
            Entry &e = entry(s.key.entry);
            if (e.keyFirst == 0)
                e.keyFirst = row;
        }
    }
}

void RenamePlan::readRow(
    const RenameList &list, int row, const NewName &prepared, std::string_view disk)
{
    RowState &s = m_rows[static_cast<std::size_t>(row)];
    const std::string_view newName = list.cell(RenameList::ColNewName, row);
    s.checkProblem = RowProblem::None;
    if (IsReadyRow(list, row) && prepared.forbidden)
        s.checkProblem = RowProblem::ForbiddenChar;
    else if (newName.size() > MaxNameBytes)
        s.checkProblem = RowProblem::TooLong;
    s.tried = IsReadyRow(list, row) && s.checkProblem == RowProblem::None;
    s.sameName = prepared.sameName;
    s.targetSize = static_cast<std::uint16_t>(std::min<std::uint32_t>(prepared.diskSize, 0xFFFF));
    if (newName.empty())
        return;

    s.key.entry = internName(newName, prepared.keyHash);
    link(&RowState::key, &Entry::key, row);
    if (!s.tried || prepared.disk == NewName::Fails)
        return;
    // ASCII without NUL is the same in UTF-8: the same entry.
    if (prepared.disk == NewName::Same) {
        s.target.entry = s.key.entry;
    } else {
        s.target.entry = internName(disk, prepared.diskHash);
    }
    link(&RowState::target, &Entry::target, row);
}

void RenamePlan::planMoves(std::size_t count, const MoveOf &moveOf)
{
    m_phase = Phase::None;
    (void)unmapRows();
    m_previous = {};
    m_mapped = true;
    m_rows.assign(count + 1, RowState {});
    forgetNewNames();
    // The files' names are mostly among the folder's; their new names not.
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const DiskMove move = moveOf(i);
        bytes += move.from.size() + move.to.size();
    }
    m_names.reserve(m_names.size() + count, m_names.bytes() + bytes);
    m_entries.reserve(m_entries.size() + count);
    // The files' names first: a name new to the folder's table starts the
    // new names again.
    for (std::size_t i = 0; i < count; ++i) {
        RowState &s = m_rows[i + 1];
        const std::string_view from = diskKey(moveOf(i).from);
        s.source = internFolderName(from, hashOf(from));
        m_entries[s.source].sourceRow = static_cast<int>(i + 1);
    }
    ++m_stamp;
    for (std::size_t i = 0; i < count; ++i) {
        RowState &s = m_rows[i + 1];
        const DiskMove move = moveOf(i);
        s.tried = true;
        s.sameName = move.from == move.to;
        s.targetSize = static_cast<std::uint16_t>(std::min<std::size_t>(move.to.size(), 0xFFFF));
        if (move.to.empty() || move.to.find('\0') != std::string_view::npos)
            continue;
        const std::string_view to = diskKey(move.to);
        s.target.entry = internName(to, hashOf(to));
        link(&RowState::target, &Entry::target, static_cast<int>(i + 1));
    }
    for (std::size_t r = 1; r < m_rows.size(); ++r)
        evaluate(static_cast<int>(r));
    for (std::size_t r = 1; r < m_rows.size(); ++r)
        resolve(static_cast<int>(r));
}

void RenamePlan::link(LinkOf member, GroupOf which, int row)
{
    Link &l = m_rows[static_cast<std::size_t>(row)].*member;
    Group &g = group(which, l.entry);
    int after = g.tail;
    while (after > row)
        after = (m_rows[static_cast<std::size_t>(after)].*member).prev;
    l.prev = after;
    l.next = after != 0 ? (m_rows[static_cast<std::size_t>(after)].*member).next : g.head;
    if (after != 0)
        (m_rows[static_cast<std::size_t>(after)].*member).next = row;
    else
        g.head = row;
    if (l.next != 0)
        (m_rows[static_cast<std::size_t>(l.next)].*member).prev = row;
    else
        g.tail = row;
}

void RenamePlan::unlink(LinkOf member, GroupOf which, int row)
{
    Link &l = m_rows[static_cast<std::size_t>(row)].*member;
    if (l.entry == NoId)
        return;
    Group &g = group(which, l.entry);
    if (l.prev != 0)
        (m_rows[static_cast<std::size_t>(l.prev)].*member).next = l.next;
    else
        g.head = l.next;
    if (l.next != 0)
        (m_rows[static_cast<std::size_t>(l.next)].*member).prev = l.prev;
    else
        g.tail = l.prev;
    l = {};
}

// What the row meets on disk by itself: a problem of its new name, a name
// that another row makes or that stays held, a free name, or the file of
// another row of the run, whose outcome it then shares (resolve()).
void RenamePlan::evaluate(int row)
{
    RowState &s = m_rows[static_cast<std::size_t>(row)];
    s.renames = false;
    s.waits = false;
    s.holder = 0;
    s.blockedBy = RowVerdict::Entry;
    s.resolved = true;
    s.diskProblem = RowProblem::None;
    if (!s.tried)
        return;
    if (s.target.entry == NoId) {
        s.diskProblem = RowProblem::NoDiskName;
        return;
    }
    // Already the file's name: nothing to rename.
    if (s.sameName)
        return;
    const std::string_view target = nameOf(s.target.entry);
    if (target == "." || target == "..") {
        s.diskProblem = RowProblem::NotBare;
        return;
    }
    if (s.targetSize > MaxDiskNameBytes) {
        s.diskProblem = RowProblem::DiskNameTooLong;
        return;
    }
    const Entry &e = m_entries[s.target.entry];
    // The first row that would make the name makes it.
    if (e.stamp == m_stamp && e.target.head != row) {
        s.diskProblem = RowProblem::Occupied;
        s.blockedBy = RowVerdict::MakingRow;
        return;
    }
    // Free, or the file's own name under another case.
    if (!e.inFolder || s.target.entry == s.source) {
        s.renames = true;
        return;
    }
    if (e.sourceRow == 0) {
        s.diskProblem = RowProblem::Occupied;
        s.blockedBy = e.isFolder ? RowVerdict::Folder : RowVerdict::Entry;
        return;
    }
    s.waits = true;
    s.holder = e.sourceRow;
    s.resolved = false;
}

// A row that waits for the file holding its new name moves when that file
// moves: the holders are followed to the first row whose outcome is known.
// Back at a row of the walk means a cycle, whose rows all move together.
// Every name has at most one row that makes it, so walks never merge into
// a cycle: each row is walked once.
void RenamePlan::resolve(int row)
{
    m_walk.clear();
    int r = row;
    bool cycle = false;
    for (;;) {
        RowState &s = m_rows[static_cast<std::size_t>(r)];
        if (s.resolved)
            break;
        if (s.onWalk) {
            cycle = true;
            break;
        }
        s.onWalk = true;
        m_walk.push_back(r);
        r = s.holder;
    }
    const bool moves = cycle || m_rows[static_cast<std::size_t>(r)].renames;
    for (const int w : m_walk) {
        RowState &s = m_rows[static_cast<std::size_t>(w)];
        s.onWalk = false;
        s.resolved = true;
        s.renames = moves;
        s.diskProblem = moves ? RowProblem::None : RowProblem::Occupied;
        // When it fails, the file holding the name keeps it: the holder is
        // to blame.
        s.blockedBy = RowVerdict::StayingRow;
    }
}

// The row that waits for \p row's file to move away, or 0.
int RenamePlan::waiterFor(int row) const noexcept
{
    const std::uint32_t source = m_rows[static_cast<std::size_t>(row)].source;
    if (source == NoId)
        return 0;
    const Entry &e = m_entries[source];
    const Group &g = e.target;
    if (e.stamp != m_stamp || g.head == 0)
        return 0;
    const RowState &w = m_rows[static_cast<std::size_t>(g.head)];
    return w.waits && w.holder == row ? g.head : 0;
}

int RenamePlan::firstTriedFrom(int row) const noexcept
{
    while (row != 0 && !m_rows[static_cast<std::size_t>(row)].tried)
        row = m_rows[static_cast<std::size_t>(row)].key.next;
    return row;
}

RenamePlan::RowSpan RenamePlan::rowChanged(const RenameList &list, int row)
{
    if (m_rows.size() != static_cast<std::size_t>(list.rowCount())) {
        reset(list);
        return { 1, list.rowCount() - 1 };
    }
    if (pending()) {
        // The rows the pass has not reached yet read the edit as they come;
        // the rows it has read may hold the edited row's old state, which the
        // steps below then replace as for any edit.
        finish(list);
        (void)rowChanged(list, row);
        return { 1, list.rowCount() - 1 };
    }
    if (row < 1 || row >= list.rowCount())
        return {};
    RowSpan span { row, row };
    const auto widen = [&span](int r) {
        if (r != 0) {
            span.first = std::min(span.first, r);
            span.last = std::max(span.last, r);
        }
    };
    m_touched.clear();
    const auto touch = [this](int r) {
        if (r == 0)
            return;
        RowState &s = m_rows[static_cast<std::size_t>(r)];
        if (!s.dirty) {
            s.dirty = true;
            m_touched.push_back({ r, s.renames, s.diskProblem });
        }
    };

    // Leave the row's groups. The duplicate marks of a group run from its
    // first tried row to its last row, so its whole span may repaint.
    RowState &s = m_rows[static_cast<std::size_t>(row)];
    touch(row);
    if (s.key.entry != NoId) {
        Entry &e = entry(s.key.entry);
        widen(e.key.head);
        widen(e.key.tail);
        const int next = s.key.next;
        unlink(&RowState::key, &Entry::key, row);
        if (e.keyFirst == row)
            e.keyFirst = firstTriedFrom(next);
    }
    if (s.target.entry != NoId) {
        // The next row that wants the name may make it now, and the marks
        // of the group's other rows name whichever makes it.
        Group &g = group(&Entry::target, s.target.entry);
        widen(g.head);
        widen(g.tail);
        unlink(&RowState::target, &Entry::target, row);
        touch(g.head);
    }

    const NewName prepared = prepare(list, row, m_scratch);
    readRow(list, row, prepared, m_scratch);
    if (s.key.entry != NoId) {
        Entry &e = entry(s.key.entry);
        if (s.tried && (e.keyFirst == 0 || row < e.keyFirst))
            e.keyFirst = row;
        widen(e.key.head);
        widen(e.key.tail);
    }
    if (s.target.entry != NoId) {
        // A row that made the name until now may make it no more.
        const Group &g = group(&Entry::target, s.target.entry);
        touch(g.head == row ? s.target.next : g.head);
        widen(g.head);
        widen(g.tail);
    }

    // The touched rows, and every row that waits for one of them, directly
    // or along a chain, are worked out again.
    for (std::size_t i = 0; i < m_touched.size(); ++i) {
        const int r = m_touched[i].row;
        evaluate(r);
        touch(waiterFor(r));
    }
    for (std::size_t i = 0; i < m_touched.size(); ++i)
        m_rows[static_cast<std::size_t>(m_touched[i].row)].resolved
            = !m_rows[static_cast<std::size_t>(m_touched[i].row)].waits;
    for (const Touched &t : m_touched) {
        resolve(t.row);
        RowState &rs = m_rows[static_cast<std::size_t>(t.row)];
        rs.dirty = false;
        if (rs.renames != t.renames || rs.diskProblem != t.problem)
            widen(t.row);
    }
    return span;
}

RowVerdict RenamePlan::verdict(int row) const noexcept
{
    if (pending() || row < 1 || static_cast<std::size_t>(row) >= m_rows.size())
        return {};
    const RowState &s = m_rows[static_cast<std::size_t>(row)];
    if (s.checkProblem != RowProblem::None)
        return { s.checkProblem, 0 };
    if (s.key.entry != NoId) {
        // A tried row clashes with every row below it of the same new name,
        // and the rows below it with it.
        const Entry &e = m_entries[s.key.entry];
        if (e.stamp == m_stamp && e.keyFirst != 0 && e.keyFirst != e.key.tail && row >= e.keyFirst)
            return { RowProblem::Duplicate, row == e.keyFirst ? s.key.next : e.keyFirst };
    }
    if (s.diskProblem == RowProblem::Occupied) {
        // The row that makes the name is whichever comes first now.
        const int other = s.blockedBy == RowVerdict::MakingRow
            ? m_entries[s.target.entry].target.head
            : s.holder;
        return { s.diskProblem, other, s.blockedBy };
    }
    return { s.diskProblem, 0 };
}

bool RenamePlan::anyDuplicate() const noexcept
{
    if (pending())
        return false;
    for (std::size_t r = 1; r < m_rows.size(); ++r) {
        const RowState &s = m_rows[r];
        if (!s.tried || s.key.entry == NoId)
            continue;
        const Entry &e = m_entries[s.key.entry];
        if (e.stamp == m_stamp && e.keyFirst == static_cast<int>(r) && e.key.tail != e.keyFirst)
            return true;
    }
    return false;
}

bool RenamePlan::renames(int row) const noexcept
{
    if (pending() || row < 1 || static_cast<std::size_t>(row) >= m_rows.size())
        return false;
    return m_rows[static_cast<std::size_t>(row)].renames;
}

std::vector<RenameStep> RenamePlan::steps()
{
    std::vector<RenameStep> steps;
    if (pending())
        return steps;
    m_cycleRows.clear();
    // As many steps as moves at most: at a million rows a vector that grows
    // by doubling would hold half as much again for a moment.
    std::size_t moving = 0;
    for (std::size_t r = 1; r < m_rows.size(); ++r)
        moving += m_rows[r].renames ? 1 : 0;
    steps.reserve(moving);
    std::vector<char> planned(m_rows.size(), 0);
    // A chain starts with the row whose name is free and goes back through
    // the rows that wait for it, each taking the name its file just left.
    for (std::size_t r = 1; r < m_rows.size(); ++r) {
        if (!m_rows[r].renames || m_rows[r].waits)
            continue;
        for (int w = static_cast<int>(r); w != 0 && !planned[static_cast<std::size_t>(w)];
             w = waiterFor(w)) {
            planned[static_cast<std::size_t>(w)] = 1;
            steps.push_back({ RenameStep::Move, w, 1 });
        }
    }
    // The rows left over that rename are in cycles.
    for (std::size_t r = 1; r < m_rows.size(); ++r) {
        if (!m_rows[r].renames || planned[r])
            continue;
        const int start = static_cast<int>(m_cycleRows.size());
        int c = static_cast<int>(r);
        do {
            planned[static_cast<std::size_t>(c)] = 1;
            m_cycleRows.push_back(c);
            c = m_rows[static_cast<std::size_t>(c)].holder;
        } while (c != static_cast<int>(r) && c != 0 && !planned[static_cast<std::size_t>(c)]);
        steps.push_back({ RenameStep::Cycle, start, static_cast<int>(m_cycleRows.size()) - start });
    }
    return steps;
}

} // namespace velmaro
