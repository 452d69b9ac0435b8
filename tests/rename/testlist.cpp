#include "testlist.h"

#include "model/encoding.h"

namespace velmaro::test {

void SetRows(RenameList &list, const std::vector<RowSetup> &rows)
{
    list.setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const RowSetup &setup = rows[i];
        if (setup.disk.empty())
            list.clearRow(row);
        else
            list.setFile(row, FileEntry { DiskNameToCp932(setup.disk), setup.disk });
        list.setCell(RenameList::ColCheck, row, setup.check);
        list.setCell(RenameList::ColNewName, row, setup.newName);
    }
}

void FillList(RenameList &list, const TempFolder &folder, const std::vector<RowSetup> &rows)
{
    for (const RowSetup &setup : rows) {
        if (!setup.disk.empty())
            folder.create(setup.disk);
    }
    SetRows(list, rows);
}

std::vector<std::string> Marks(const RenameList &list)
{
    std::vector<std::string> marks;
    for (int r = 1; r < list.rowCount(); ++r)
        marks.emplace_back(list.cell(RenameList::ColCheck, r));
    return marks;
}

int RowOf(const RenameList &list, const std::string &disk)
{
    for (int r = 1; r < list.rowCount(); ++r) {
        // Compares exact bytes, so names differing only in case are different rows.
        if (list.diskName(r) == disk)
            return r;
    }
    return 0;
}

} // namespace velmaro::test
