#include "model/renamelist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "model/cp932.h"
#include "model/encoding.h"

namespace velmaro {

RenameList::RenameList()
    : m_rows(1)
{
}

void RenameList::setRowCount(int count)
{
    m_rows.resize(static_cast<std::size_t>(std::max(count, 2) - 1));
}

void RenameList::setCell(int col, int row, std::string_view text)
{
    if (!inRange(row))
        return;
    Row &r = m_rows[static_cast<std::size_t>(row - 1)];
    if (col == ColCheck)
        r.check = text.empty() ? 0 : (text == "1" ? '1' : '0');
    else if (col == ColNewName)
        r.newName.assign(text);
}

namespace {

// BaseLength, quicker for ASCII names, nearly all of a large folder: with
// no lead byte in the name, the last delimiter found from the end is the one
// that the walk from the start would find.
std::size_t fastBaseLength(std::string_view name) noexcept
{
    if (!IsAscii(name))
        return BaseLength(name);
    const std::size_t at = name.find_last_of(".:\\");
    return at == std::string_view::npos || name[at] != '.' ? name.size() : at;
}

} // namespace

RenameList::Row RenameList::makeRow(FileEntry file)
{
    Row r;
    r.baseLength = static_cast<std::uint32_t>(fastBaseLength(file.name));
    if (file.disk == file.name)
        file.disk.clear();
    r.name = std::move(file.name);
    r.disk = std::move(file.disk);
    r.exact = file.exact;
    r.check = '1';
    return r;
}

void RenameList::setFile(int row, FileEntry file)
{
    if (inRange(row))
        m_rows[static_cast<std::size_t>(row - 1)] = makeRow(std::move(file));
}

void RenameList::clearRow(int row)
{
    if (inRange(row))
        m_rows[static_cast<std::size_t>(row - 1)] = Row {};
}

void RenameList::load(std::vector<FileEntry> files)
{
    if (loadNone(files.empty()))
        return;
    m_rows.reserve(files.size());
    for (FileEntry &file : files)
        m_rows.push_back(makeRow(std::move(file)));
}

void RenameList::load(LargeVector<FileEntry> files, const std::vector<std::size_t> &order)
{
    if (loadNone(files.empty()))
        return;
    m_rows.reserve(order.size());
    for (const std::size_t i : order)
        m_rows.push_back(makeRow(std::move(files[i])));
}

bool RenameList::loadNone(bool none)
{
    // The rows' memory goes back at once: the next files take their place.
    m_rows = LargeVector<Row>();
    if (none) {
        m_rows.emplace_back();
        m_rows.back().check = '1';
    }
    return none;
}

bool RenameList::holdsFiles(const std::vector<std::string> &diskNames) const
{
    if (diskNames.size() != m_rows.size())
        return false;
    // The rows' names on disk in a table of their own: open addressing over
    // slots of 16 bits of the hash and the row + 1, twice as many as rows.
    std::size_t slots = 16;
    while (slots < 2 * m_rows.size())
        slots *= 2;
    const std::size_t mask = slots - 1;
    std::vector<std::uint64_t> table(slots, 0);
    const std::hash<std::string_view> hashOf;
    const auto diskOf = [this](std::size_t i) {
        const Row &r = m_rows[i];
        return r.disk.empty() ? std::string_view(r.name) : std::string_view(r.disk);
    };
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // A blank row is no file: such a list holds no folder's files.
        if (m_rows[i].name.empty())
            return false;
        const std::size_t hash = hashOf(diskOf(i));
        std::size_t slot = hash & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = (static_cast<std::uint64_t>(hash) >> 48 << 48) | (i + 1);
    }
    // As many distinct names as rows, each the name of a row: then every row
    // is one of them, and none twice. The slots of the names a little ahead
    // are fetched while the name at hand is looked for.
    constexpr std::size_t Ahead = 8;
    std::array<std::size_t, Ahead> hashes {};
    const std::size_t count = diskNames.size();
    for (std::size_t i = 0; i < count && i < Ahead; ++i) {
        hashes[i] = hashOf(diskNames[i]);
        __builtin_prefetch(table.data() + (hashes[i] & mask));
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t hash = hashes[i % Ahead];
        if (i + Ahead < count) {
            hashes[i % Ahead] = hashOf(diskNames[i + Ahead]);
            __builtin_prefetch(table.data() + (hashes[i % Ahead] & mask));
        }
        const std::uint64_t tag = static_cast<std::uint64_t>(hash) >> 48;
        bool found = false;
        for (std::size_t slot = hash & mask; table[slot] != 0 && !found; slot = (slot + 1) & mask) {
            const std::uint64_t entry = table[slot];
            found = entry >> 48 == tag && diskOf((entry & 0xFFFFFFFFFFFF) - 1) == diskNames[i];
        }
        if (!found)
            return false;
    }
    return true;
}

void RenameList::setAllChecks(std::string_view mark)
{
    const char check = mark == "1" ? '1' : '0';
    for (Row &r : m_rows)
        r.check = check;
}

void RenameList::finishKeep(std::size_t kept)
{
    // Shrinking never reallocates: the kept rows stay where they are.
    m_rows.resize(std::max<std::size_t>(kept, 1));
    if (kept == 0) {
        m_rows.front() = Row {};
        m_rows.front().check = '1';
    }
}

} // namespace velmaro
