#include "checks.h"

#include <string_view>
#include <unordered_set>

#include "namerules.h"

namespace velmaro {

bool ReadinessPass(RenameList &list)
{
    bool anyReady = false;
    const int rows = list.rowCount();
    for (int r = 1; r < rows; ++r) {
        if (!list.isChecked(r))
            continue;
        if (!list.cell(RenameList::ColName, r).empty()
            && !list.cell(RenameList::ColNewName, r).empty())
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
    // below it. Walking upwards, the set holds the new names of all rows
    // below the current one, so each row costs one lookup and one insert.
    const int rows = list.rowCount();
    std::unordered_set<std::string_view> below;
    below.reserve(static_cast<std::size_t>(rows));
    for (int r = rows - 1; r >= 1; --r) {
        const std::string_view name = list.cell(RenameList::ColNewName, r);
        if (list.isChecked(r) && below.count(name) != 0)
            return false;
        below.insert(name);
    }
    return true;
}

} // namespace velmaro
