#pragma once

#include <string>
#include <vector>

#include "model/renamelist.h"
#include "support/tempfolder.h"

namespace velmaro::test {

/// One data row as a test sets it up: the file's exact name on disk (its list
/// name is what the listing would show), its check mark and its new name,
/// both code page 932.
struct RowSetup {
    std::string disk;
    std::string check;
    std::string newName;
};

/// Makes \p list hold \p rows in this order; the files are not touched.
void SetRows(RenameList &list, const std::vector<RowSetup> &rows);

/// Makes \p list hold \p rows in this order, and creates a file for every row
/// with a name in \p folder.
void FillList(RenameList &list, const TempFolder &folder, const std::vector<RowSetup> &rows);

/// The ColCheck text of every data row.
[[nodiscard]] std::vector<std::string> Marks(const RenameList &list);

/// The data row whose name on disk is \p disk; 0 when none.
[[nodiscard]] int RowOf(const RenameList &list, const std::string &disk);

} // namespace velmaro::test
