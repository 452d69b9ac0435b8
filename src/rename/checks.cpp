#include "rename/checks.h"

#include <functional>
#include <string_view>
#include <vector>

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

bool CheckDuplicateNames(const RenameList &list)
{
    // A checked row r clashes exactly when its new name occurs in some row
    // below it. Walking upwards, the table holds the new names of the rows
    // below the current one, so each row costs one lookup and at most one
    // insert. Open addressing over row numbers: no allocation per row.
    const int rows = list.rowCount();
    std::size_t capacity = 16;
    while (capacity < 2 * static_cast<std::size_t>(rows))
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<int> slots(capacity, 0); // a data row, or 0 for an empty slot
    const std::hash<std::string_view> hash;
    for (int r = rows - 1; r >= 1; --r) {
        const std::string_view name = list.cell(RenameList::ColNewName, r);
        std::size_t slot = hash(name) & mask;
        while (slots[slot] != 0 && list.cell(RenameList::ColNewName, slots[slot]) != name)
            slot = (slot + 1) & mask;
        if (slots[slot] != 0) {
            if (list.isChecked(r))
                return false;
        } else {
            slots[slot] = r;
        }
    }
    return true;
}

} // namespace velmaro
