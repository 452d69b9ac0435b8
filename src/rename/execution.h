#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "rename/dialogs.h"
#include "rename/disk.h"
#include "model/renamelist.h"
#include "rename/undojournal.h"

// "実行" and "元に戻す" without the window: everything but the reload of the
// list, which the caller does when the outcome is Completed.
namespace velmaro {

class RenamePlan;

/// Called now and then while files are renamed, with the rows done so far and
/// the rows in all; cheap enough to call every few hundred rows.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

/// Wraps a change of the list's row count, so that a view of the list can
/// prepare for it: called with the change, which it must run once.
using ListChange = std::function<void(const std::function<void()> &change)>;

/// How an execution or an undo ended.
enum class RunOutcome {
    Refused, ///< a check refused with its warning; nothing touched
    Declined, ///< the confirmation was not answered Yes; nothing touched
    FolderFailed, ///< the folder could not be made current: the I/O error box
    Completed, ///< the renames ran and the final box was shown: reload the list
    NothingToUndo, ///< the undo found an empty journal and showed nothing
};

/// "実行": the readiness pass, "変更する内容がありません", the folder test of
/// \p folderPath ("操作のできないフォルダです"), the character, length and
/// duplicate checks with their warnings, the confirmation "実行しますか？",
/// the change into the folder, which must still be \p listedFolder, the
/// folder that the rows were listed from (the I/O error box on failure, with
/// the text of a missing folder when the path leads elsewhere now), a fresh
/// \p journal, one rename per checked row from its exact name on disk to its
/// new name in UTF-8 with an error box "N行目の変換に失敗しました" for each
/// failure (N = grid row + 1), and "完了しました". A row whose new name is
/// already its name on disk needs no rename and counts as done. The journal
/// changes only when the folder was made current; then the outcome is
/// Completed, however many rows failed.
///
/// The run is planned against the folder's names as they are before the
/// confirmation, with no handle left on the folder while it is asked, and
/// again after it only when the folder's stamp has changed meanwhile. \p known,
/// when given, is a plan that knows the folder's names with their stamp and
/// has mapped the rows of \p list (the plan behind the marks): while the
/// folder's stamp is still that one, the run plans in it, with neither a
/// second plan, a second reading of the folder nor a second mapping of the
/// rows, and leaves it cleared once the steps are known. Else the run reads
/// the folder into a plan of its own.
RunOutcome Execute(RenameList &list, const std::string &folderPath, const FolderId &listedFolder,
    Disk &disk, Dialogs &dialogs, UndoJournal &journal, const Progress &progress = {},
    RenamePlan *known = nullptr);

/// "元に戻す": nothing (NothingToUndo) when \p journal is empty; else the
/// confirmation "実行前に戻しますか？", the change into BackupDir, which must
/// still be the folder BackupDirId (the I/O error box and an unchanged journal
/// on failure), the list cut or grown to
/// BackupCount data rows, the renames back of the records that the execution
/// renamed, last row first so that chains unwind, with an error box
/// "<name>の戻しに失敗しました" for each failure, "元に戻しました", and an
/// empty journal (Completed). The row count changes inside \p listChange
/// when one is given. The renames back are planned in \p plan when one is
/// given (the plan behind the marks, which the reload after the undo works
/// out anew), so that the undo builds no second plan; else in one of its own.
RunOutcome Undo(RenameList &list, Disk &disk, Dialogs &dialogs, UndoJournal &journal,
    const Progress &progress = {}, const ListChange &listChange = {}, RenamePlan *plan = nullptr);

} // namespace velmaro
