#include "rename/execution.h"

#include <optional>
#include <string>
#include <string_view>

#include "model/apperror.h"
#include "rename/checks.h"
#include "model/encoding.h"
#include "rename/ioerror.h"
#include "model/namerules.h"
#include "rename/operablefolder.h"

namespace velmaro {
namespace {

// The progress callback runs once per this many rows: often enough for a
// dialog that appears after a second, rare enough to cost nothing.
constexpr std::size_t ProgressStep = 256;

void report(const Progress &progress, std::size_t done, std::size_t total)
{
    if (progress)
        progress(done, total);
}

RunOutcome refuse(Dialogs &dialogs, const std::string &text)
{
    dialogs.show(MessageKind::Warning, text);
    return RunOutcome::Refused;
}

RunOutcome folderFailed(Dialogs &dialogs, int err)
{
    dialogs.show(MessageKind::AppError, AppErrorText(IoErrorText(err)));
    return RunOutcome::FolderFailed;
}

// Lets go of the folder when the renames are over, however they end: no
// handle outlives the button press, so the folder's disk can be unmounted.
class FolderVisit {
public:
    explicit FolderVisit(Disk &disk) noexcept
        : m_disk(disk)
    {
    }
    ~FolderVisit() { m_disk.leaveFolder(); }
    FolderVisit(const FolderVisit &) = delete;
    FolderVisit &operator=(const FolderVisit &) = delete;

private:
    Disk &m_disk;
};

// One row of the execution. Fills the row's record and returns false when the
// row failed. The record names the file before anything is tried, so that it
// stays whether the rename succeeds or not.
bool renameRow(const RenameList &list, int row, Disk &disk, UndoRecord &record)
{
    record.OldName.assign(list.diskName(row));
    std::optional<std::string> newName = Cp932ToDiskName(list.cell(RenameList::ColNewName, row));
    // A new name without an exact name on disk (a character split by a byte
    // position, a NUL byte) fails its row: no altered name reaches the disk.
    if (!newName)
        return false;
    record.NewName = std::move(*newName);
    // Neither name may lead out of the folder.
    if (!IsBareName(record.OldName) || !IsBareName(record.NewName))
        return false;
    // The file already has that name: nothing to do, and the kernel would
    // answer EEXIST for a rename onto itself.
    if (record.NewName == record.OldName)
        return true;
    if (disk.rename(record.OldName, record.NewName) != 0)
        return false;
    record.Renamed = true;
    return true;
}

} // namespace

RunOutcome Execute(RenameList &list, const std::string &folderPath, const FolderId &listedFolder,
    Disk &disk, Dialogs &dialogs, UndoJournal &journal, const Progress &progress)
{
    if (!ReadinessPass(list))
        return refuse(dialogs, "変更する内容がありません");
    if (!IsOperableFolder(folderPath))
        return refuse(dialogs, "操作のできないフォルダです");
    if (!CheckNewNameChars(list))
        return refuse(dialogs, Cp932ToUtf8Lossy(InvalidCharsMessage));
    if (!CheckNameLengths(list))
        return refuse(dialogs, "ファイル名が長すぎます");
    if (!CheckDuplicateNames(list))
        return refuse(dialogs, "ファイル名が重複しています");

    // Only an explicit Yes goes on: a box closed any other way renames nothing.
    if (!dialogs.show(MessageKind::Confirmation, "実行しますか？"))
        return RunOutcome::Declined;
    if (const int err = disk.changeFolder(folderPath, listedFolder); err != 0)
        return folderFailed(dialogs, err);

    const int count = list.rowCount() - 1;
    const auto total = static_cast<std::size_t>(count);
    journal.BackupDir = disk.folder();
    journal.BackupDirId = listedFolder;
    journal.BackupCount = count;
    journal.BackupList.assign(total, UndoRecord {});

    {
        const FolderVisit visit(disk);
        report(progress, 0, total);
        for (int r = 1; r <= count; ++r) {
            if (list.isChecked(r) && !renameRow(list, r, disk, journal.BackupList[r - 1]))
                dialogs.show(
                    MessageKind::Error, std::to_string(r + 1) + "行目の変換に失敗しました");
            if (static_cast<std::size_t>(r) % ProgressStep == 0)
                report(progress, static_cast<std::size_t>(r), total);
        }
        report(progress, total, total);
    }

    dialogs.show(MessageKind::Information, "完了しました");
    return RunOutcome::Completed;
}

RunOutcome Undo(RenameList &list, Disk &disk, Dialogs &dialogs, UndoJournal &journal,
    const Progress &progress, const ListChange &listChange)
{
    if (journal.empty())
        return RunOutcome::NothingToUndo;
    if (!dialogs.show(MessageKind::Confirmation, "実行前に戻しますか？"))
        return RunOutcome::Declined;
    if (const int err = disk.changeFolder(journal.BackupDir, journal.BackupDirId); err != 0)
        return folderFailed(dialogs, err);
    const FolderVisit visit(disk);

    const auto resize = [&] { list.setRowCount(journal.BackupCount + 1); };
    if (listChange)
        listChange(resize);
    else
        resize();

    // Last row first: a chain (a to c, then b to a) unwinds only backwards,
    // since each rename back frees the name that the one before it needs.
    // Only the renames that happened are taken back, so a failed row never
    // moves a file that the execution left alone.
    const std::size_t total = journal.BackupList.size();
    report(progress, 0, total);
    std::size_t done = 0;
    for (auto it = journal.BackupList.rbegin(); it != journal.BackupList.rend(); ++it) {
        if (it->Renamed && disk.rename(it->NewName, it->OldName) != 0)
            dialogs.show(
                MessageKind::Error, DiskNameForShowing(it->NewName) + "の戻しに失敗しました");
        if (++done % ProgressStep == 0)
            report(progress, done, total);
    }
    report(progress, total, total);
    // Nothing holds the folder while the last box waits.
    disk.leaveFolder();

    dialogs.show(MessageKind::Information, "元に戻しました");
    journal = UndoJournal {};
    return RunOutcome::Completed;
}

} // namespace velmaro
