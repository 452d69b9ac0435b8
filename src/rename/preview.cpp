#include "preview.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "checks.h"
#include "encoding.h"

namespace velmaro {
namespace {

std::size_t hashOf(std::string_view name) noexcept
{
    return std::hash<std::string_view> {}(name);
}

} // namespace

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
    m_hashes.clear();
    std::fill(m_slots.begin(), m_slots.end(), 0);
}

std::uint32_t RenamePreview::NameTable::find(std::string_view name, std::size_t hash) const noexcept
{
    if (m_slots.empty())
        return NoId;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = m_slots[slot];
        if (entry == 0)
            return NoId;
        if (m_hashes[entry - 1] == hash && this->name(entry - 1) == name)
            return entry - 1;
    }
}

std::uint32_t RenamePreview::NameTable::intern(std::string_view name, std::size_t hash)
{
    if (const std::uint32_t id = find(name, hash); id != NoId)
        return id;
    if (2 * (m_hashes.size() + 1) > m_slots.size())
        grow();
    const auto id = static_cast<std::uint32_t>(m_hashes.size());
    m_bytes.append(name);
    m_starts.push_back(static_cast<std::uint32_t>(m_bytes.size()));
    m_hashes.push_back(hash);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = id + 1;
    return id;
}

void RenamePreview::NameTable::grow()
{
    m_slots.assign(std::max<std::size_t>(64, 2 * m_slots.size()), 0);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t id = 0; id < m_hashes.size(); ++id) {
        std::size_t slot = m_hashes[id] & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = static_cast<std::uint32_t>(id + 1);
    }
}

// ---- RenamePreview

RenamePreview::RenamePreview()
    : m_rows(2)
{
}

void RenamePreview::setFolderNames(const std::vector<std::string> &unlisted)
{
    m_folder.clear();
    for (const std::string &name : unlisted)
        m_folder.intern(name, hashOf(name));
}

void RenamePreview::reset(const RenameList &list)
{
    const auto count = static_cast<std::size_t>(list.rowCount());
    m_rows.assign(count, RowState {});
    m_queued.assign(count, 0);
    m_queue.clear();
    m_sourceRow.assign(m_folder.size(), 0);
    for (int r = 1; r < list.rowCount(); ++r) {
        const std::string_view disk = list.diskName(r);
        if (disk.empty())
            continue;
        const std::uint32_t id = m_folder.intern(disk, hashOf(disk));
        if (id >= m_sourceRow.size())
            m_sourceRow.resize(id + 1, 0);
        m_sourceRow[id] = r;
        m_rows[static_cast<std::size_t>(r)].sourceEntry = id;
    }
    update(list);
}

void RenamePreview::update(const RenameList &list)
{
    if (m_rows.size() != static_cast<std::size_t>(list.rowCount()))
        return reset(list);
    m_keys.clear();
    m_keyGroups.clear();
    m_targets.clear();
    m_targetGroups.clear();
    // Rows come in order, so every link appends and every group's first row
    // is the first one met: one pass, as the execution renames.
    for (int r = 1; r < list.rowCount(); ++r) {
        RowState &s = m_rows[static_cast<std::size_t>(r)];
        s.key = {};
        s.target = {};
        readRow(list, r);
        if (s.tried) {
            Group &keyGroup = m_keyGroups[s.key.group];
            if (keyGroup.first == 0)
                keyGroup.first = r;
        }
        evaluate(r);
        if (s.renames && m_targetGroups[s.target.group].first == 0)
            m_targetGroups[s.target.group].first = r;
    }
}

void RenamePreview::readRow(const RenameList &list, int row)
{
    RowState &s = m_rows[static_cast<std::size_t>(row)];
    const std::string_view newName = list.cell(RenameList::ColNewName, row);
    // The readiness pass unchecks a checked row without a name or a new
    // name before any check looks at it.
    const bool ready = list.isChecked(row) && !newName.empty()
        && !list.cell(RenameList::ColName, row).empty();
    s.checkProblem = RowProblem::None;
    if (ready && HoldsForbiddenChar(newName))
        s.checkProblem = RowProblem::ForbiddenChar;
    else if (newName.size() > MaxNameBytes)
        s.checkProblem = RowProblem::TooLong;
    s.tried = ready && s.checkProblem == RowProblem::None;
    s.targetEntry = NoId;
    if (newName.empty())
        return;

    const std::size_t hash = hashOf(newName);
    const std::uint32_t key = m_keys.intern(newName, hash);
    if (key >= m_keyGroups.size())
        m_keyGroups.resize(key + 1);
    s.key.group = key;
    link(&RowState::key, m_keyGroups, row);
    if (!s.tried)
        return;

    // ASCII without NUL is the same in UTF-8: no conversion, same hash.
    std::string_view target = newName;
    std::size_t targetHash = hash;
    if (!IsAscii(newName) || newName.find('\0') != std::string_view::npos) {
        std::optional<std::string> converted = Cp932ToDiskName(newName);
        if (!converted)
            return;
        m_scratch = std::move(*converted);
        target = m_scratch;
        targetHash = hashOf(target);
    }
    const std::uint32_t id = m_targets.intern(target, targetHash);
    if (id >= m_targetGroups.size())
        m_targetGroups.resize(id + 1);
    s.target.group = id;
    link(&RowState::target, m_targetGroups, row);
    s.targetEntry = m_folder.find(target, targetHash);
}

void RenamePreview::link(Link RowState::*member, std::vector<Group> &groups, int row)
{
    Link &l = m_rows[static_cast<std::size_t>(row)].*member;
    Group &g = groups[l.group];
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

void RenamePreview::unlink(Link RowState::*member, std::vector<Group> &groups, int row)
{
    Link &l = m_rows[static_cast<std::size_t>(row)].*member;
    if (l.group == NoId)
        return;
    Group &g = groups[l.group];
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
    if (s.target.group == NoId) {
        s.diskProblem = RowProblem::NoDiskName;
        return;
    }
    const std::string_view target = m_targets.name(s.target.group);
    if (target == "." || target == "..") {
        s.diskProblem = RowProblem::NotBare;
        return;
    }
    // Already the file's name: nothing to rename.
    if (s.targetEntry != NoId && s.targetEntry == s.sourceEntry)
        return;
    if (target.size() > MaxDiskNameBytes) {
        s.diskProblem = RowProblem::DiskNameTooLong;
        return;
    }
    // Made by an earlier row, or held by an entry that no earlier row has
    // renamed away.
    const int creator = m_targetGroups[s.target.group].first;
    bool occupied = creator != 0 && creator < row;
    if (!occupied && s.targetEntry != NoId) {
        const int holder = m_sourceRow[s.targetEntry];
        occupied = !(holder != 0 && holder < row && m_rows[static_cast<std::size_t>(holder)].renames);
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

int RenamePreview::nextAfter(const Group &group, Link RowState::*member, int row) const noexcept
{
    int r = group.head;
    while (r != 0 && r <= row)
        r = (m_rows[static_cast<std::size_t>(r)].*member).next;
    return r;
}

RenamePreview::RowSpan RenamePreview::rowChanged(const RenameList &list, int row)
{
    if (m_rows.size() != static_cast<std::size_t>(list.rowCount())) {
        reset(list);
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
    if (s.key.group != NoId) {
        Group &g = m_keyGroups[s.key.group];
        widen(g.head);
        widen(g.tail);
        const int next = s.key.next;
        unlink(&RowState::key, m_keyGroups, row);
        if (g.first == row)
            g.first = firstTriedFrom(next);
    }
    if (s.target.group != NoId) {
        Group &g = m_targetGroups[s.target.group];
        const int next = s.target.next;
        unlink(&RowState::target, m_targetGroups, row);
        // The name it would have made is free again for the next row.
        if (g.first == row) {
            g.first = 0;
            push(next);
        }
    }

    readRow(list, row);
    if (s.key.group != NoId) {
        Group &g = m_keyGroups[s.key.group];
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
        if (rs.target.group != NoId) {
            Group &g = m_targetGroups[rs.target.group];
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
        if (rs.renames != oldRenames && rs.sourceEntry != NoId) {
            // The rows that want this file's present name.
            const std::string_view source = m_folder.name(rs.sourceEntry);
            const std::uint32_t wanted = m_targets.find(source, hashOf(source));
            if (wanted != NoId) {
                const Group &w = m_targetGroups[wanted];
                if (rs.renames)
                    push(nextAfter(w, &RowState::target, r));
                else if (w.first > r)
                    push(w.first);
            }
        }
    }
    return span;
}

RowVerdict RenamePreview::verdict(int row) const noexcept
{
    if (row < 1 || static_cast<std::size_t>(row) >= m_rows.size())
        return {};
    const RowState &s = m_rows[static_cast<std::size_t>(row)];
    if (s.checkProblem != RowProblem::None)
        return { s.checkProblem, 0 };
    if (s.key.group != NoId) {
        // A tried row clashes with every row below it of the same new name,
        // and the rows below it with it.
        const Group &g = m_keyGroups[s.key.group];
        if (g.first != 0 && g.first != g.tail && row >= g.first)
            return { RowProblem::Duplicate, row == g.first ? s.key.next : g.first };
    }
    return { s.diskProblem, 0 };
}

} // namespace velmaro
