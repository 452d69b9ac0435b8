#include "rename/execution.h"

#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/apperror.h"
#include "rename/checks.h"
#include "model/encoding.h"
#include "rename/ioerror.h"
#include "model/namerules.h"
#include "rename/operablefolder.h"
#include "rename/renameplan.h"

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

// Whether \p err says that the file system cannot swap two names, rather
// than that this swap failed.
bool cannotExchange(int err) noexcept
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// Carries out a plan's steps. Each file is followed by its name: `at[row]`
// points to the name the file of a row of the plan has now, from `from[row]`
// to, when all goes well, `to[row]`; every name it points to lives as long
// as the runner (the journal's names, or a temporary name of its own).
// Nothing is ever replaced: every step is a rename that refuses an existing
// name, or a swap of two of the run's files.
class StepRunner {
public:
    using Names = std::vector<const std::string *>;

    StepRunner(Disk &disk, Names from, Names to)
        : m_disk(disk)
        , m_from(std::move(from))
        , m_to(std::move(to))
        , m_at(m_from)
    {
    }

    /// Takes \p steps of a plan whose cycles have the rows \p cycleRows
    /// (RenamePlan::steps(), cycleRows()).
    void run(const std::vector<RenameStep> &steps, const std::vector<int> &cycleRows,
        const Progress &progress)
    {
        std::size_t total = 0;
        for (const RenameStep &step : steps)
            total += static_cast<std::size_t>(step.count);
        std::size_t done = 0;
        std::size_t reported = 0;
        report(progress, 0, total);
        for (const RenameStep &step : steps) {
            if (step.kind == RenameStep::Move) {
                move(step.row, toOf(step.row));
            } else {
                const auto first = cycleRows.begin() + step.row;
                runCycle(std::vector<int>(first, first + step.count));
            }
            done += static_cast<std::size_t>(step.count);
            if (done - reported >= ProgressStep) {
                report(progress, done, total);
                reported = done;
            }
        }
        report(progress, total, total);
    }

    /// The name the file of \p row has now.
    [[nodiscard]] const std::string &at(int row) const noexcept
    {
        return *m_at[static_cast<std::size_t>(row)];
    }

private:
    [[nodiscard]] const std::string &fromOf(int row) const noexcept
    {
        return *m_from[static_cast<std::size_t>(row)];
    }
    [[nodiscard]] const std::string &toOf(int row) const noexcept
    {
        return *m_to[static_cast<std::size_t>(row)];
    }

    bool move(int row, const std::string &name)
    {
        const std::string *&at = m_at[static_cast<std::size_t>(row)];
        m_lastError = m_disk.rename(*at, name);
        if (m_lastError != 0)
            return false;
        at = &name;
        return true;
    }

    bool swap(int a, int b)
    {
        const std::string *&atA = m_at[static_cast<std::size_t>(a)];
        const std::string *&atB = m_at[static_cast<std::size_t>(b)];
        m_lastError = m_disk.exchange(*atA, *atB);
        if (m_lastError != 0)
            return false;
        std::swap(atA, atB);
        return true;
    }

    // The rows of a cycle, each wanting the name of the next one's file. By
    // swaps where the file system has them: the first row's name changes
    // files with each other name in turn, which leaves every file of the
    // cycle on one of its names at every moment. Else through one temporary
    // name.
    // Either way a step that fails puts the files back as they were.
    void runCycle(const std::vector<int> &rows)
    {
        const std::size_t n = rows.size();
        std::size_t swapped = 0;
        while (swapped + 1 < n && swap(rows[swapped], rows[swapped + 1]))
            ++swapped;
        if (swapped + 1 == n) {
            // The swaps leave each file on the name its new name stands for;
            // where the two are spelled differently (case, on a folder that
            // ignores it), a rename makes the spelling.
            for (const int row : rows) {
                if (at(row) != toOf(row))
                    static_cast<void>(move(row, toOf(row)));
            }
            return;
        }
        if (swapped == 0 && cannotExchange(m_lastError)) {
            cycleThroughTemporary(rows);
            return;
        }
        // Part of the way round: the same swaps backwards undo it.
        while (swapped > 0 && swap(rows[swapped - 1], rows[swapped]))
            --swapped;
    }

    void cycleThroughTemporary(const std::vector<int> &rows)
    {
        const std::size_t n = rows.size();
        const int first = rows[0];
        const std::string &firstName = at(first);
        bool parked = false;
        for (int attempt = 0; attempt < 100 && !parked; ++attempt) {
            const std::string &temporary
                = m_temporaries.emplace_back(TemporaryName(firstName, attempt));
            parked = move(first, temporary);
            if (!parked && m_lastError != EEXIST)
                break; // not a taken name: the file itself cannot move
        }
        if (!parked)
            return;
        // The last one takes the first file's name, and so on back to the
        // second, each into the name the one after it has just left.
        std::size_t moved = 0;
        while (moved + 1 < n) {
            const int row = rows[n - 1 - moved];
            if (!move(row, toOf(row)))
                break;
            ++moved;
        }
        if (moved + 1 == n && move(first, toOf(first)))
            return;
        // Back the way it came: each file into the name it has just left,
        // which nothing has taken but the file that follows it now.
        for (std::size_t i = n - moved; i < n; ++i) {
            const int row = rows[i];
            if (!move(row, fromOf(row)))
                return;
        }
        static_cast<void>(move(first, firstName));
    }

    Disk &m_disk;
    Names m_from;
    Names m_to;
    Names m_at;
    std::deque<std::string> m_temporaries; // never moved while the runner lives
    int m_lastError = 0;
};

// A row that the run does not try has no names.
const std::string NoName;

// Gives \p plan the names of the current folder, so that its next pass
// plans against the folder as it is. When the folder cannot be read the
// plan knows the files of its rows only, and whether the folder ignores
// case is judged by \p known(), their names: nothing relies on the plan for
// safety, as every step refuses a name that is taken. Returns the folder's
// stamp, taken before its names were read; unknown when they could not be.
template <typename Known> FolderStamp LearnFolder(Disk &disk, RenamePlan &plan, Known known)
{
    FolderStamp stamp = disk.stamp();
    std::vector<std::string> names;
    if (disk.listNames(names)) {
        const bool foldsCase = disk.foldsCase(names);
        plan.setFolderNames(names, foldsCase, {}, stamp);
        return stamp;
    }
    plan.setFolderNames({}, disk.foldsCase(known()));
    return {};
}

// The names on disk of the files of \p list's rows.
std::vector<std::string> FilesOf(const RenameList &list)
{
    std::vector<std::string> names;
    for (int r = 1; r < list.rowCount(); ++r)
        names.emplace_back(list.diskName(r));
    return names;
}

} // namespace

RunOutcome Execute(RenameList &list, const std::string &folderPath, const FolderId &listedFolder,
    Disk &disk, Dialogs &dialogs, UndoJournal &journal, const Progress &progress, RenamePlan *known)
{
    if (!ReadinessPass(list))
        return refuse(dialogs, "変更する内容がありません");
    if (!IsOperableFolder(folderPath))
        return refuse(dialogs, "操作のできないフォルダです");
    if (!CheckNewNameChars(list))
        return refuse(dialogs, Cp932ToUtf8Lossy(InvalidCharsMessage));
    if (!CheckNameLengths(list))
        return refuse(dialogs, "ファイル名が長すぎます");
    // The plan against the folder as it is now, worked out once: before the
    // confirmation, for the duplicate check, and again after it only when
    // the folder has changed meanwhile. A change that the stamp misses (one
    // in the same step of the file system's clock) leaves a plan that is no
    // less safe: a name taken meanwhile fails its rename, and the row with it.
    // A plan that knows the folder's names as they still are serves; else
    // one of the run's own reads them.
    RenamePlan ownPlan;
    RenamePlan *run = &ownPlan;
    const auto learn = [&] {
        run = &ownPlan;
        (void)LearnFolder(disk, ownPlan, [&] { return FilesOf(list); });
    };
    if (disk.changeFolder(folderPath, listedFolder) == 0) {
        // Let go again before the question: no handle waits on the user.
        const FolderVisit visit(disk);
        if (known && known->folderStamp().sameAs(disk.stamp()))
            run = known;
        else
            learn();
    } else {
        ownPlan.setFolderNames({});
    }
    run->reset(list);
    if (run->anyDuplicate())
        return refuse(dialogs, "ファイル名が重複しています");

    // Only an explicit Yes goes on: a box closed any other way renames nothing.
    if (!dialogs.show(MessageKind::Confirmation, "実行しますか？"))
        return RunOutcome::Declined;
    if (const int err = disk.changeFolder(folderPath, listedFolder); err != 0)
        return folderFailed(dialogs, err);

    const int count = list.rowCount() - 1;
    const auto rows = static_cast<std::size_t>(count) + 1;
    journal.BackupDir = disk.folder();
    journal.BackupDirId = listedFolder;
    journal.BackupCount = count;
    journal.BackupList.assign(static_cast<std::size_t>(count), UndoRecord {});

    std::vector<char> failed(rows, 0);
    std::vector<char> renames(rows, 0);
    {
        const FolderVisit visit(disk);
        if (!run->folderStamp().sameAs(disk.stamp())) {
            // The folder changed while the user was asked: the plan again.
            learn();
            run->reset(list);
        }
        // What the renames need of the plan; the rest of it makes room for
        // the journal.
        const std::vector<RenameStep> steps = run->steps();
        const std::vector<int> cycleRows = run->cycleRows();
        for (int r = 1; r <= count; ++r) {
            // A row that the plan does not rename failed, unless its file
            // has its new name already.
            failed[static_cast<std::size_t>(r)] = run->verdict(r).problem != RowProblem::None;
            renames[static_cast<std::size_t>(r)] = run->renames(r);
        }
        run->clear();
        StepRunner::Names from(rows, &NoName);
        StepRunner::Names to(rows, &NoName);
        for (int r = 1; r <= count; ++r) {
            if (!list.isChecked(r))
                continue;
            UndoRecord &record = journal.BackupList[static_cast<std::size_t>(r - 1)];
            record.OldName.assign(list.diskName(r));
            // A new name without an exact name on disk (a character split by
            // a byte position, a NUL byte) fails its row: no altered name
            // reaches the disk.
            if (!Cp932ToDiskName(list.cell(RenameList::ColNewName, r), record.NewName))
                record.NewName.clear();
            from[static_cast<std::size_t>(r)] = &record.OldName;
            to[static_cast<std::size_t>(r)] = &record.NewName;
        }
        StepRunner runner(disk, std::move(from), std::move(to));
        runner.run(steps, cycleRows, progress);
        for (int r = 1; r <= count; ++r) {
            if (!renames[static_cast<std::size_t>(r)])
                continue;
            UndoRecord &record = journal.BackupList[static_cast<std::size_t>(r - 1)];
            const std::string &at = runner.at(r);
            record.Renamed = at != record.OldName;
            // A file that a failure left on a name of its cycle, or on the
            // temporary name, is recorded where it is, so that the undo
            // finds it.
            if (record.Renamed && &at != &record.NewName)
                record.NewName = at;
            failed[static_cast<std::size_t>(r)] = !record.Renamed || at != record.NewName;
        }
    }
    for (int r = 1; r <= count; ++r) {
        if (failed[static_cast<std::size_t>(r)])
            dialogs.show(MessageKind::Error, std::to_string(r + 1) + "行目の変換に失敗しました");
    }

    dialogs.show(MessageKind::Information, "完了しました");
    return RunOutcome::Completed;
}

RunOutcome Undo(RenameList &list, Disk &disk, Dialogs &dialogs, UndoJournal &journal,
    const Progress &progress, const ListChange &listChange, RenamePlan *plan)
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

    // The renames that happened, back, planned as an execution is: a chain
    // unwinds from its far end, a cycle turns back as one. A failed row is
    // not among them, so the undo never moves a file that the execution
    // left alone.
    // Last row first, as the undo has always gone where no order is needed.
    std::vector<DiskMove> moves;
    for (auto it = journal.BackupList.rbegin(); it != journal.BackupList.rend(); ++it) {
        if (it->Renamed)
            moves.push_back({ it->NewName, it->OldName });
    }
    RenamePlan ownPlan;
    RenamePlan &back = plan ? *plan : ownPlan;
    (void)LearnFolder(disk, back, [&] {
        std::vector<std::string> names;
        for (const DiskMove &move : moves)
            names.emplace_back(move.from);
        return names;
    });
    back.planMoves(moves);
    const std::vector<RenameStep> steps = back.steps();
    const std::vector<int> cycleRows = back.cycleRows();
    // What the renames need of the plan; the rest of it goes first.
    back.clear();
    moves = {};
    StepRunner::Names from(1, &NoName);
    StepRunner::Names to(1, &NoName);
    for (auto it = journal.BackupList.rbegin(); it != journal.BackupList.rend(); ++it) {
        if (!it->Renamed)
            continue;
        from.push_back(&it->NewName);
        to.push_back(&it->OldName);
    }
    StepRunner runner(disk, from, to);
    runner.run(steps, cycleRows, progress);
    for (std::size_t m = 1; m < from.size(); ++m) {
        const auto row = static_cast<int>(m);
        if (runner.at(row) != *to[m])
            dialogs.show(MessageKind::Error, DiskNameForShowing(*from[m]) + "の戻しに失敗しました");
    }
    // Nothing holds the folder while the last box waits.
    disk.leaveFolder();

    dialogs.show(MessageKind::Information, "元に戻しました");
    journal = UndoJournal {};
    return RunOutcome::Completed;
}

} // namespace velmaro
