#include "rename/checks.h"

#include "model/namerules.h"

namespace velmaro {

bool ReadinessPass(RenameList &list)
{
    bool anyReady = false;
    const int rows = list.rowCount();
    for (int r = 1; r < rows; ++r) {
        if (!list.isChecked(r))
            continue;
        if (IsReadyRow(list, r))
            anyReady = true;
        else
            list.setCell(RenameList::ColCheck, r, "");
    }
    return anyReady;
}

bool CheckNewNameChars(RenameList &list)
{
    bool ok = true;
    const int rows = list.rowCount();
    for (int r = 1; r < rows; ++r) {
        if (list.isChecked(r) && !IsValidNameText(list.cell(RenameList::ColNewName, r))) {
            list.setCell(RenameList::ColCheck, r, "0");
            ok = false;
        }
    }
    return ok;
}

bool CheckNameLengths(RenameList &list)
{
    bool ok = true;
    const int rows = list.rowCount();
    for (int r = 1; r < rows; ++r) {
        if (list.cell(RenameList::ColNewName, r).size() > MaxNameBytes) {
            list.setCell(RenameList::ColCheck, r, "0");
            ok = false;
        }
    }
    return ok;
}

} // namespace velmaro
