#include "model/renamelist.h"

#include <algorithm>
#include <unordered_set>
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
    m_rows.clear();
    if (files.empty()) {
        m_rows.emplace_back();
        m_rows.back().check = '1';
        return;
    }
    m_rows.reserve(files.size());
    for (FileEntry &file : files)
        m_rows.push_back(makeRow(std::move(file)));
}

bool RenameList::holdsFiles(const std::vector<std::string> &diskNames) const
{
    if (diskNames.size() != m_rows.size())
        return false;
    std::unordered_set<std::string_view> rows;
    rows.reserve(m_rows.size());
    for (const Row &r : m_rows) {
        // A blank row is no file: such a list holds no folder's files.
        if (r.name.empty())
            return false;
        rows.insert(diskOf(r));
    }
    // As many distinct names as rows, each the name of a row: then every row
    // is one of them, and none twice.
    return std::all_of(diskNames.begin(), diskNames.end(),
        [&](const std::string &name) { return rows.count(name) != 0; });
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
