#include "rename/execution.h"

#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/apperror.h"
#include "rename/checks.h"
#include "model/encoding.h"
#include "model/largearrays.h"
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

// Carries out a plan's steps. Each file is followed by its name: the file of
// a row of the plan goes from `from(row)` to, when all goes well, `to(row)`,
// and `at(row)` is the name it has now: one of the rows' names, or a
// temporary name of the runner's own. The names that \p from and \p to give
// stay valid as long as the runner. Nothing is ever replaced: every step is a
// rename that refuses an existing name, or a swap of two of the run's files.
class StepRunner {
public:
    using NameOf = std::function<std::string_view(int row)>;

    /// Runs the rows 1 to \p rows - 1.
    StepRunner(Disk &disk, std::size_t rows, NameOf from, NameOf to)
        : m_disk(disk)
        , m_from(std::move(from))
        , m_to(std::move(to))
        , m_at(rows)
    {
        for (std::size_t row = 0; row < rows; ++row)
            m_at[row] = { static_cast<int>(row), Name::From };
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
                move(step.row, toRef(step.row));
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
    [[nodiscard]] std::string_view at(int row) const { return nameOf(m_at[index(row)]); }
    /// True when the file of \p row has the very name to(row), not one
    /// that is spelled the same.
    [[nodiscard]] bool atTarget(int row) const noexcept { return m_at[index(row)] == toRef(row); }

private:
    // A name by where it comes from: from(index), to(index) or the
    // temporary name m_temporaries[index].
    struct Name {
        enum Kind : std::uint8_t { From, To, Temporary };
        int index = 0;
        Kind kind = From;
        bool operator==(const Name &) const = default;
    };

    static std::size_t index(int row) noexcept { return static_cast<std::size_t>(row); }
    static Name fromRef(int row) noexcept { return { row, Name::From }; }
    static Name toRef(int row) noexcept { return { row, Name::To }; }
    [[nodiscard]] std::string_view nameOf(const Name &name) const
    {
        switch (name.kind) {
        case Name::From:
            return m_from(name.index);
        case Name::To:
            return m_to(name.index);
        case Name::Temporary:
            break;
        }
        return m_temporaries[index(name.index)];
    }

    bool move(int row, const Name &name)
    {
        Name &at = m_at[index(row)];
        m_a.assign(nameOf(at));
        m_b.assign(nameOf(name));
        m_lastError = m_disk.rename(m_a, m_b);
        if (m_lastError != 0)
            return false;
        at = name;
        return true;
    }

    bool swap(int a, int b)
    {
        Name &atA = m_at[index(a)];
        Name &atB = m_at[index(b)];
        m_a.assign(nameOf(atA));
        m_b.assign(nameOf(atB));
        m_lastError = m_disk.exchange(m_a, m_b);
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
                if (at(row) != m_to(row))
                    static_cast<void>(move(row, toRef(row)));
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
        const Name firstName = m_at[index(first)];
        bool parked = false;
        for (int attempt = 0; attempt < 100 && !parked; ++attempt) {
            m_temporaries.emplace_back(TemporaryName(nameOf(firstName), attempt));
            parked = move(first, { static_cast<int>(m_temporaries.size() - 1), Name::Temporary });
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
            if (!move(row, toRef(row)))
                break;
            ++moved;
        }
        if (moved + 1 == n && move(first, toRef(first)))
            return;
        // Back the way it came: each file into the name it has just left,
        // which nothing has taken but the file that follows it now.
        for (std::size_t i = n - moved; i < n; ++i) {
            const int row = rows[i];
            if (!move(row, fromRef(row)))
                return;
        }
        static_cast<void>(move(first, firstName));
    }

    Disk &m_disk;
    NameOf m_from;
    NameOf m_to;
    std::vector<Name> m_at;
    std::deque<std::string> m_temporaries; // never moved while the runner lives
    std::string m_a; // the names of the step under way, as the disk takes them
    std::string m_b;
    int m_lastError = 0;
};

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
        // The plan holds the names now; their strings' memory goes back
        // before the plan's arrays for the rows take theirs.
        names = {};
        ReturnFreedMemory();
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
    // The window's plan maps the list's rows already: only the new names
    // and the checks that the checks above may have cleared are read again.
    if (run == known)
        run->update(list);
    else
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
    journal.BackupList.clear();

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

        UndoRecords &records = journal.BackupList;
        records.reserve(static_cast<std::size_t>(count));
        std::string newName;
        for (int r = 1; r <= count; ++r) {
            if (!list.isChecked(r)) {
                records.push_back({});
                continue;
            }
            // A new name without an exact name on disk (a character split by
            // a byte position, a NUL byte) fails its row: no altered name
            // reaches the disk.
            if (!Cp932ToDiskName(list.cell(RenameList::ColNewName, r), newName))
                newName.clear();
            records.push_back({ list.diskName(r), newName, false });
        }
        // A row's names are its record's; a row that the run does not try
        // has none.
        const auto recordOf = [&records](int row) {
            return row > 0 ? records[static_cast<std::size_t>(row - 1)] : UndoRecord {};
        };
        StepRunner runner(
            disk, rows, [&](int row) { return recordOf(row).OldName; },
            [&](int row) { return recordOf(row).NewName; });
        runner.run(steps, cycleRows, progress);
        for (int r = 1; r <= count; ++r) {
            if (!renames[static_cast<std::size_t>(r)])
                continue;
            const auto i = static_cast<std::size_t>(r - 1);
            const std::string_view at = runner.at(r);
            const bool renamed = at != records[i].OldName;
            // Only a file that has its new name succeeded: one that a
            // failure left elsewhere fails its row, wherever it is.
            failed[static_cast<std::size_t>(r)] = !renamed || at != records[i].NewName;
            records.setRenamed(i, renamed);
            // A file that a failure left on a name of its cycle, or on the
            // temporary name, is recorded where it is, so that the undo
            // finds it. The views of the names stay valid meanwhile.
            if (renamed && !runner.atTarget(r))
                records.setNewName(i, at);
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
    // A plan handed in holds the marks of the list as it was: its memory
    // goes before the undo's own moves and the folder's names take theirs.
    RenamePlan ownPlan;
    RenamePlan &back = plan ? *plan : ownPlan;
    back.clear();

    // The renames that happened, back, planned as an execution is: a chain
    // unwinds from its far end, a cycle turns back as one. A failed row is
    // not among them, so the undo never moves a file that the execution
    // left alone.
    // Last row first, as the undo has always gone where no order is needed.
    // Row m of the moves (from 1) is the record recordOf[m].
    std::vector<std::uint32_t> recordOf(1, 0);
    for (std::size_t i = journal.BackupList.size(); i-- > 0;) {
        if (journal.BackupList[i].Renamed)
            recordOf.push_back(static_cast<std::uint32_t>(i));
    }
    const auto record
        = [&](int row) { return journal.BackupList[recordOf[static_cast<std::size_t>(row)]]; };
    // Each move back is read from its record when the plan asks for it: a
    // million views of the names would be 32 MB more at the undo's peak.
    const auto moveOf = [&](std::size_t m) {
        const UndoRecord renamed = record(static_cast<int>(m + 1));
        return DiskMove { renamed.NewName, renamed.OldName };
    };
    (void)LearnFolder(disk, back, [&] {
        std::vector<std::string> names;
        for (std::size_t m = 1; m < recordOf.size(); ++m)
            names.emplace_back(record(static_cast<int>(m)).NewName);
        return names;
    });
    back.planMoves(recordOf.size() - 1, moveOf);
    const std::vector<RenameStep> steps = back.steps();
    const std::vector<int> cycleRows = back.cycleRows();
    // What the renames need of the plan; the rest of it goes first.
    back.clear();
    StepRunner runner(
        disk, recordOf.size(), [&](int row) { return row > 0 ? record(row).NewName : ""; },
        [&](int row) { return row > 0 ? record(row).OldName : ""; });
    runner.run(steps, cycleRows, progress);
    for (std::size_t m = 1; m < recordOf.size(); ++m) {
        const UndoRecord renamed = record(static_cast<int>(m));
        if (runner.at(static_cast<int>(m)) != renamed.OldName)
            dialogs.show(
                MessageKind::Error, DiskNameForShowing(renamed.NewName) + "の戻しに失敗しました");
    }
    // Nothing holds the folder while the last box waits.
    disk.leaveFolder();

    dialogs.show(MessageKind::Information, "元に戻しました");
    journal = UndoJournal {};
    return RunOutcome::Completed;
}

} // namespace velmaro
