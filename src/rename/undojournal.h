#pragma once

#include <string>
#include <vector>

#include "model/folderid.h"

namespace velmaro {

/// One data row of the last execution, by the exact names on disk (bytes as
/// the folder holds them, not the code page 932 names of the list).
struct UndoRecord {
    /// The file's name on disk before the execution; empty for a row that the
    /// execution skipped because it was unchecked.
    std::string OldName;
    /// The name on disk that the file was to get (UTF-8); empty for a skipped
    /// row and for a row whose new name has no name on disk (it failed).
    std::string NewName;
    /// True when the execution moved the file from OldName to NewName. False
    /// for a skipped or failed row, and for a row whose new name already was
    /// its name on disk: the undo has nothing to take back there.
    bool Renamed = false;

    bool operator==(const UndoRecord &) const = default;
};

/// The undo journal: what the last execution did, so that the undo can take it
/// back. Lives only in memory, for the run of the program.
struct UndoJournal {
    /// One record per data row of the list at the last execution, checked or
    /// not; element i belongs to data row i + 1.
    std::vector<UndoRecord> BackupList;
    /// The canonical absolute path of the folder of the last execution. Empty
    /// means that there is nothing to undo, whatever BackupList holds.
    std::string BackupDir;
    /// The number of data rows of the list at the last execution.
    int BackupCount = 0;
    /// The identity of the folder BackupDir: the undo renames only while BackupDir
    /// still leads to it.
    FolderId BackupDirId;

    /// True when there is nothing to undo.
    [[nodiscard]] bool empty() const noexcept { return BackupDir.empty(); }

    bool operator==(const UndoJournal &) const = default;
};

} // namespace velmaro
