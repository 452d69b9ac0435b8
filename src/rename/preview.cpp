#include "rename/preview.h"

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

// The UTF-8 bytes of each character of code page 932, learnt once from
// Cp932ToDiskName itself, so that a name converts by table lookups. A
// character that does not convert exactly has no bytes. Characters with lead
// bytes 0xF0-0xF9 (the user-defined area) are left to the function: what
// they convert to is not fixed by the code page.
class DiskChars {
public:
    static const DiskChars &instance()
    {
        static const DiskChars chars;
        return chars;
    }

    bool convert(std::string_view name, std::string &out) const
    {
        // Each character's bytes are stored eight at a time into a buffer
        // with room to spare, then the used part is taken.
        if (name.size() <= MaxFastBytes) {
            char buffer[MaxFastBytes * sizeof(Char) + sizeof(Char)];
            const std::size_t size = convertInto(name, buffer);
            if (size == Slow)
                return slowly(name, out);
            if (size == Fails)
                return false;
            out.assign(buffer, size);
            return true;
        }
        out.clear();
        const auto *p = reinterpret_cast<const unsigned char *>(name.data());
        for (std::size_t i = 0; i < name.size(); ++i) {
            const Char *c = charAt(p, i, name.size());
            if (c == nullptr)
                return slowly(name, out);
            if (c->size == 0)
                return false;
            out.append(c->bytes, c->size);
        }
        return true;
    }

private:
    static constexpr std::size_t MaxFastBytes = 256;
    static constexpr std::size_t Fails = SIZE_MAX;
    static constexpr std::size_t Slow = SIZE_MAX - 1;

    struct Char;

    // The character at byte \p i, moving \p i to its last byte; nullptr
    // for one that only the function itself converts.
    const Char *charAt(const unsigned char *p, std::size_t &i, std::size_t n) const noexcept
    {
        if (!IsLeadByte(p[i]))
            return &m_single[p[i]];
        if (i + 1 == n || (p[i] >= 0xF0 && p[i] <= 0xF9))
            return nullptr;
        ++i;
        return &m_double[leadIndex(p[i - 1]) * 256 + p[i]];
    }

    std::size_t convertInto(std::string_view name, char *out) const noexcept
    {
        const auto *p = reinterpret_cast<const unsigned char *>(name.data());
        std::size_t size = 0;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const Char *c = charAt(p, i, name.size());
            if (c == nullptr)
                return Slow;
            if (c->size == 0)
                return Fails;
            std::memcpy(out + size, c, sizeof(Char));
            size += c->size;
        }
        return size;
    }

    struct Char {
        char bytes[7] = {};
        std::uint8_t size = 0;
    };

    static std::size_t leadIndex(unsigned char lead) noexcept
    {
        return lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
    }

    static void learn(Char &c, std::string_view bytes)
    {
        const std::optional<std::string> utf8 = Cp932ToDiskName(bytes);
        if (utf8 && !utf8->empty() && utf8->size() <= sizeof c.bytes) {
            std::memcpy(c.bytes, utf8->data(), utf8->size());
            c.size = static_cast<std::uint8_t>(utf8->size());
        }
    }

    static bool slowly(std::string_view name, std::string &out)
    {
        std::optional<std::string> utf8 = Cp932ToDiskName(name);
        if (!utf8)
            return false;
        out = std::move(*utf8);
        return true;
    }

    DiskChars()
        : m_double(0x3Fu * 256)
    {
        for (unsigned b = 0; b < 256; ++b) {
            if (!IsLeadByte(static_cast<unsigned char>(b)))
                learn(m_single[b], std::string(1, static_cast<char>(b)));
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead)) || (lead >= 0xF0 && lead <= 0xF9))
                continue;
            for (unsigned trail = 0; trail < 256; ++trail) {
                const char pair[2] = { static_cast<char>(lead), static_cast<char>(trail) };
                learn(m_double[leadIndex(static_cast<unsigned char>(lead)) * 256 + trail],
                    std::string_view(pair, 2));
            }
        }
    }

    Char m_single[256];
    std::vector<Char> m_double; // by lead byte, then trail byte
};

} // namespace

bool ConvertToDiskName(std::string_view name, std::string &utf8)
{
    if (isPlainAscii(name)) {
        utf8.assign(name);
        return true;
    }
    return DiskChars::instance().convert(name, utf8);
}

std::string RowVerdictText(const RowVerdict &verdict)
{
    switch (verdict.problem) {
    case RowProblem::None:
        return {};
    case RowProblem::ForbiddenChar:
        return "ファイル名に使用できない文字（\\ ? / \" : < > * |）が含まれています";
    case RowProblem::TooLong:
        return "ファイル名が長すぎます（" + std::to_string(MaxNameBytes) + "バイトまで）";
    case RowProblem::Duplicate:
        return "ファイル名が重複しています（" + std::to_string(verdict.otherRow + 1) + "行目）";
    case RowProblem::NotBare:
        return "「.」と「..」はファイル名にできません";
    case RowProblem::NoDiskName:
        return "UTF-8 に正しく変換できません";
    case RowProblem::DiskNameTooLong:
        return "UTF-8 で" + std::to_string(MaxDiskNameBytes) + "バイトを超えます";
    case RowProblem::Occupied:
        return "同じ名前のファイルがフォルダにあります";
    }
    return {};
}

// ---- NameTable: open addressing over ids, the names in one buffer.

void RenamePreview::NameTable::clear()
{
    m_bytes.clear();
    m_starts.assign(1, 0);
    // A slot of an older generation is free; zeroed slots only once the
    // 16-bit generation wraps.
    m_generation = (m_generation + 1) & 0xFFFF;
    if (m_generation == 0) {
        std::fill(m_slots.begin(), m_slots.end(), 0);
        m_generation = 1;
    }
}

std::uint64_t RenamePreview::NameTable::slotKey(std::size_t hash) const noexcept
{
    return (static_cast<std::uint64_t>(hash) >> 48 << 48) | (m_generation << 32);
}

bool RenamePreview::NameTable::isTaken(std::uint64_t slot) const noexcept
{
    return (slot >> 32 & 0xFFFF) == m_generation;
}

void RenamePreview::NameTable::reserve(std::size_t count)
{
    std::size_t slots = 64;
    while (slots < 2 * count)
        slots *= 2;
    if (slots > m_slots.size())
        rehash(slots);
}

void RenamePreview::NameTable::prefetch(std::size_t hash) const noexcept
{
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
}

std::uint32_t RenamePreview::NameTable::find(std::string_view name, std::size_t hash) const noexcept
{
    if (m_slots.empty())
        return NoId;
    const std::size_t mask = m_slots.size() - 1;
    const std::uint64_t key = slotKey(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = m_slots[slot];
        if (!isTaken(entry))
            return NoId;
        const auto id = static_cast<std::uint32_t>(entry) - 1;
        if ((entry & ~std::uint64_t { 0xFFFFFFFF }) == key && this->name(id) == name)
            return id;
    }
}

void RenamePreview::NameTable::place(std::size_t hash, std::uint32_t id) noexcept
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (isTaken(m_slots[slot]))
        slot = (slot + 1) & mask;
    m_slots[slot] = slotKey(hash) | (id + 1);
}

std::uint32_t RenamePreview::NameTable::intern(std::string_view name, std::size_t hash, bool &added)
{
    added = false;
    if (const std::uint32_t id = find(name, hash); id != NoId)
        return id;
    if (2 * (static_cast<std::size_t>(size()) + 1) > m_slots.size())
        rehash(std::max<std::size_t>(64, 2 * m_slots.size()));
    added = true;
    const std::uint32_t id = size();
    m_bytes.append(name);
    m_starts.push_back(static_cast<std::uint32_t>(m_bytes.size()));
    place(hash, id);
    return id;
}

void RenamePreview::NameTable::rehash(std::size_t slots)
{
    m_slots.assign(slots, 0);
    m_generation = 1;
    for (std::uint32_t id = 0; id < size(); ++id)
        place(hashOf(name(id)), id);
}

RenamePreview::RenamePreview()
    : m_rows(2)
{
}

// The entry of a new name: the folder's entry of that name, or one that
// lasts until the next pass.
std::uint32_t RenamePreview::internName(std::string_view name, std::size_t hash)
{
    if (const std::uint32_t id = m_folder.find(name, hash); id != NoId)
        return id;
    bool added = false;
    const std::uint32_t id = m_folder.size() + m_newNames.intern(name, hash, added);
    if (added)
        m_entries.emplace_back();
    return id;
}

// The entry of a name that an entry of the folder holds.
std::uint32_t RenamePreview::internFolderName(std::string_view name, std::size_t hash)
{
    if (const std::uint32_t id = m_folder.find(name, hash); id != NoId)
        return id;
    // The ids of the new names follow the folder's: they start again.
    forgetNewNames();
    bool added = false;
    const std::uint32_t id = m_folder.intern(name, hash, added);
    m_entries.emplace_back();
    m_entries[id].inFolder = true;
    return id;
}

std::string_view RenamePreview::nameOf(std::uint32_t entry) const noexcept
{
    return entry < m_folder.size() ? m_folder.name(entry)
                                   : m_newNames.name(entry - m_folder.size());
}

void RenamePreview::forgetNewNames()
{
    m_newNames.clear();
    m_entries.resize(m_folder.size());
}

RenamePreview::Group &RenamePreview::group(GroupOf which, std::uint32_t entry)
{
    Group &g = m_entries[entry].*which;
    if (g.stamp != m_stamp)
        g = Group { 0, 0, 0, m_stamp };
    return g;
}

void RenamePreview::setFolderNames(const std::vector<std::string> &unlisted)
{
    m_passRow = 0;
    m_folder.clear();
    m_newNames.clear();
    m_entries.clear();
    m_rows.assign(m_rows.size(), RowState {});
    m_folder.reserve(unlisted.size());
    for (const std::string &name : unlisted)
        (void)internFolderName(name, hashOf(name));
}

// Each row's file as an entry of the folder. \p previous holds the rows'
// entries before, by row. The rows keep their order when they move (the
// filter drops some): each row's file is looked for among the previous rows
// a little after the one found last, by comparing names that lie in the
// table in row order, which costs far less than a lookup in the table. A
// row whose file stays where it was costs one comparison.
void RenamePreview::mapRows(const RenameList &list, const std::vector<std::uint32_t> &previous)
{
    constexpr std::size_t LookAhead = 64;
    std::size_t cursor = 1;
    for (int r = 1; r < list.rowCount(); ++r) {
        RowState &s = m_rows[static_cast<std::size_t>(r)];
        s.source = NoId;
        const std::string_view disk = list.diskName(r);
        if (disk.empty())
            continue;
        const std::size_t limit = std::min(previous.size(), cursor + LookAhead);
        for (std::size_t j = cursor; j < limit; ++j) {
            if (previous[j] != NoId && m_folder.name(previous[j]) == disk) {
                s.source = previous[j];
                cursor = j + 1;
                break;
            }
        }
        if (s.source == NoId)
            s.source = internFolderName(disk, hashOf(disk));
        m_entries[s.source].sourceRow = r;
    }
}

void RenamePreview::beginReset(const RenameList &list)
{
    m_passRow = 0;
    m_previous.resize(m_rows.size());
    bool anyMapped = false;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        m_previous[r] = m_rows[r].source;
        if (m_rows[r].source == NoId)
            continue;
        anyMapped = true;
        m_entries[m_rows[r].source].sourceRow = 0;
    }
    // After a load (setFolderNames) no row is mapped: nothing to look for.
    if (!anyMapped)
        m_previous.clear();
    const auto count = static_cast<std::size_t>(list.rowCount());
    m_rows.assign(count, RowState {});
    m_queued.assign(count, 0);
    m_queue.clear();
    // The files of rows that the filter drops stay in the table: the folder
    // still holds their names.
    mapRows(list, m_previous);
    beginUpdate(list);
}

// A row's new name as the table will meet it: its hash and, when it is not
// plain ASCII, its name on disk (UTF-8) and that name's hash.
RenamePreview::NewName RenamePreview::prepare(
    const RenameList &list, int row, std::string &disk) const
{
    const std::string_view newName = list.cell(RenameList::ColNewName, row);
    NewName n;
    n.keyHash = hashOf(newName);
    if (isPlainAscii(newName)) {
        n.forbidden = holdsForbiddenAscii(newName);
        return n;
    }
    n.forbidden = !IsValidNameText(newName);
    // Only a checked row of a name short enough is ever tried on disk.
    n.disk = NewName::Fails;
    if (list.isChecked(row) && newName.size() <= MaxNameBytes
        && DiskChars::instance().convert(newName, disk))
        n.disk = NewName::Converted;
    if (n.disk == NewName::Converted)
        n.diskHash = hashOf(disk);
    return n;
}

void RenamePreview::beginUpdate(const RenameList &list)
{
    if (m_rows.size() != static_cast<std::size_t>(list.rowCount()))
        return beginReset(list);
    // Each row adds at most two new names (as the checks and as the name on
    // disk): room for them now, so that the table never grows during the
    // pass.
    forgetNewNames();
    const auto rows = static_cast<std::size_t>(list.rowCount());
    m_newNames.reserve(2 * rows);
    ++m_stamp;
    m_prepared.resize(rows);
    m_diskStarts.resize(rows + 1);
    m_passRow = 1;
}

bool RenamePreview::advance(const RenameList &list, int rows)
{
    if (m_passRow == 0)
        return true;
    if (m_rows.size() != static_cast<std::size_t>(list.rowCount()))
        beginReset(list); // not to be relied on: the rows are mapped again
    m_diskBytes.clear();
    const int end = rows >= list.rowCount() - m_passRow ? list.rowCount() : m_passRow + rows;
    // First the hashes and names on disk of the slice's rows, in a tight loop
    // that streams over the list; then one pass in row order, as the
    // execution renames, which fetches the table's slots for the rows a
    // little ahead while it works on the current one. Rows come in order, so
    // every link appends and every group's first row is the first one met.
    // A slice reads only its own rows: the list may change between slices.
    for (int r = m_passRow; r < end; ++r) {
        NewName &n = m_prepared[static_cast<std::size_t>(r)];
        n = prepare(list, r, m_scratch);
        m_diskStarts[static_cast<std::size_t>(r)] = m_diskBytes.size();
        if (n.disk == NewName::Converted)
            m_diskBytes.append(m_scratch);
    }
    m_diskStarts[static_cast<std::size_t>(end)] = m_diskBytes.size();
    constexpr int Ahead = 16;
    for (int row = m_passRow; row < end; ++row) {
        if (row + Ahead < end) {
            const NewName &ahead = m_prepared[static_cast<std::size_t>(row + Ahead)];
            m_folder.prefetch(ahead.keyHash);
            m_newNames.prefetch(ahead.keyHash);
            if (ahead.disk == NewName::Converted) {
                m_folder.prefetch(ahead.diskHash);
                m_newNames.prefetch(ahead.diskHash);
            }
        }
        RowState &s = m_rows[static_cast<std::size_t>(row)];
        s.key = {};
        s.target = {};
        const auto at = static_cast<std::size_t>(row);
        readRow(list, row, m_prepared[at],
            std::string_view(m_diskBytes)
                .substr(m_diskStarts[at], m_diskStarts[at + 1] - m_diskStarts[at]));
        if (s.tried) {
            Group &keyGroup = group(&Entry::key, s.key.entry);
            if (keyGroup.first == 0)
                keyGroup.first = row;
        }
        evaluate(row);
        if (s.renames) {
            Group &made = group(&Entry::target, s.target.entry);
            if (made.first == 0)
                made.first = row;
        }
    }
    m_passRow = end == list.rowCount() ? 0 : end;
    return m_passRow == 0;
}

void RenamePreview::readRow(
    const RenameList &list, int row, const NewName &prepared, std::string_view disk)
{
    RowState &s = m_rows[static_cast<std::size_t>(row)];
    const std::string_view newName = list.cell(RenameList::ColNewName, row);
    // The readiness pass unchecks a checked row without a name or a new
    // name before any check looks at it.
    const bool ready
        = list.isChecked(row) && !newName.empty() && !list.cell(RenameList::ColName, row).empty();
    s.checkProblem = RowProblem::None;
    if (ready && prepared.forbidden)
        s.checkProblem = RowProblem::ForbiddenChar;
    else if (newName.size() > MaxNameBytes)
        s.checkProblem = RowProblem::TooLong;
    s.tried = ready && s.checkProblem == RowProblem::None;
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

void RenamePreview::link(LinkOf member, GroupOf which, int row)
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

void RenamePreview::unlink(LinkOf member, GroupOf which, int row)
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

// What the execution meets on disk at the row's turn, given the outcome of
// every row before it.
void RenamePreview::evaluate(int row)
{
    RowState &s = m_rows[static_cast<std::size_t>(row)];
    s.renames = false;
    s.diskProblem = RowProblem::None;
    if (!s.tried)
        return;
    if (s.target.entry == NoId) {
        s.diskProblem = RowProblem::NoDiskName;
        return;
    }
    // Already the file's name: nothing to rename.
    if (s.target.entry == s.source)
        return;
    const std::string_view target = nameOf(s.target.entry);
    if (target == "." || target == "..") {
        s.diskProblem = RowProblem::NotBare;
        return;
    }
    if (target.size() > MaxDiskNameBytes) {
        s.diskProblem = RowProblem::DiskNameTooLong;
        return;
    }
    // Made by an earlier row, or held by an entry of the folder that no
    // earlier row has renamed away.
    const Entry &e = m_entries[s.target.entry];
    const int maker = e.target.stamp == m_stamp ? e.target.first : 0;
    bool occupied = maker != 0 && maker < row;
    if (!occupied && e.inFolder) {
        const int holder = e.sourceRow;
        occupied
            = !(holder != 0 && holder < row && m_rows[static_cast<std::size_t>(holder)].renames);
    }
    if (occupied)
        s.diskProblem = RowProblem::Occupied;
    else
        s.renames = true;
}

int RenamePreview::firstTriedFrom(int row) const noexcept
{
    while (row != 0 && !m_rows[static_cast<std::size_t>(row)].tried)
        row = m_rows[static_cast<std::size_t>(row)].key.next;
    return row;
}

int RenamePreview::nextAfter(const Group &group, int row) const noexcept
{
    int r = group.head;
    while (r != 0 && r <= row)
        r = m_rows[static_cast<std::size_t>(r)].target.next;
    return r;
}

RenamePreview::RowSpan RenamePreview::rowChanged(const RenameList &list, int row)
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
    const auto push = [this](int r) {
        if (r != 0 && !m_queued[static_cast<std::size_t>(r)]) {
            m_queued[static_cast<std::size_t>(r)] = 1;
            m_queue.push_back(r);
            std::push_heap(m_queue.begin(), m_queue.end(), std::greater<> {});
        }
    };

    // Leave the row's groups. The duplicate marks of a group run from its
    // first tried row to its last row, so its whole span may repaint.
    RowState &s = m_rows[static_cast<std::size_t>(row)];
    if (s.key.entry != NoId) {
        Group &g = group(&Entry::key, s.key.entry);
        widen(g.head);
        widen(g.tail);
        const int next = s.key.next;
        unlink(&RowState::key, &Entry::key, row);
        if (g.first == row)
            g.first = firstTriedFrom(next);
    }
    if (s.target.entry != NoId) {
        Group &g = group(&Entry::target, s.target.entry);
        const int next = s.target.next;
        unlink(&RowState::target, &Entry::target, row);
        // The name it would have made is free again for the next row.
        if (g.first == row) {
            g.first = 0;
            push(next);
        }
    }

    const NewName prepared = prepare(list, row, m_scratch);
    readRow(list, row, prepared, m_scratch);
    if (s.key.entry != NoId) {
        Group &g = group(&Entry::key, s.key.entry);
        if (s.tried && (g.first == 0 || row < g.first))
            g.first = row;
        widen(g.head);
        widen(g.tail);
    }

    // Rows after it, in row order: each sees the final outcome of every row
    // before it, and is evaluated at most once.
    push(row);
    while (!m_queue.empty()) {
        std::pop_heap(m_queue.begin(), m_queue.end(), std::greater<> {});
        const int r = m_queue.back();
        m_queue.pop_back();
        m_queued[static_cast<std::size_t>(r)] = 0;
        RowState &rs = m_rows[static_cast<std::size_t>(r)];
        const RowProblem oldProblem = rs.diskProblem;
        const bool oldRenames = rs.renames;
        evaluate(r);
        if (rs.diskProblem != oldProblem || rs.renames != oldRenames)
            widen(r);
        if (rs.target.entry != NoId) {
            Group &g = group(&Entry::target, rs.target.entry);
            if (rs.renames && (g.first == 0 || r < g.first)) {
                // It makes the name now; the row that made it later fails.
                push(g.first);
                g.first = r;
            } else if (!rs.renames && (g.first == r || g.first == 0)) {
                // Nobody makes the name up to here: the next row may.
                if (g.first == r)
                    g.first = 0;
                push(rs.target.next);
            }
        }
        if (rs.renames != oldRenames && rs.source != NoId) {
            // The rows that want this file's present name.
            const Group &w = group(&Entry::target, rs.source);
            if (rs.renames)
                push(nextAfter(w, r));
            else if (w.first > r)
                push(w.first);
        }
    }
    return span;
}

RowVerdict RenamePreview::verdict(int row) const noexcept
{
    if (pending() || row < 1 || static_cast<std::size_t>(row) >= m_rows.size())
        return {};
    const RowState &s = m_rows[static_cast<std::size_t>(row)];
    if (s.checkProblem != RowProblem::None)
        return { s.checkProblem, 0 };
    if (s.key.entry != NoId) {
        // A tried row clashes with every row below it of the same new name,
        // and the rows below it with it.
        const Group &g = m_entries[s.key.entry].key;
        if (g.first != 0 && g.first != g.tail && row >= g.first)
            return { RowProblem::Duplicate, row == g.first ? s.key.next : g.first };
    }
    return { s.diskProblem, 0 };
}

} // namespace velmaro
