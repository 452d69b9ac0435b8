#include "rename/execution.h"

#include <cerrno>
#include <fstream>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "model/encoding.h"
#include "faultydisk.h"
#include "model/folderlisting.h"
#include "model/renamelist.h"
#include "rename/renameplan.h"
#include "support/scripteddialogs.h"
#include "rename/systemdisk.h"
#include "support/tempfolder.h"
#include "testlist.h"
#include "rename/undojournal.h"

namespace velmaro::test {
namespace {

// The expected boxes are compared whole, kind and text together, so a change of wording in the
// program must be made here as well.
const ShownBox AskExecute { MessageKind::Confirmation, "実行しますか？" };
const ShownBox AskUndo { MessageKind::Confirmation, "実行前に戻しますか？" };
const ShownBox Done { MessageKind::Information, "完了しました" };
const ShownBox Restored { MessageKind::Information, "元に戻しました" };

// Row numbers in the message count the header: the first file is at grid row 1 and is reported as
// "2行目", so its expected box is RowFailed(2).
ShownBox RowFailed(int gridRowPlusOne)
{
    return { MessageKind::Error, std::to_string(gridRowPlusOne) + "行目の変換に失敗しました" };
}

ShownBox BackFailed(const std::string &utf8Name)
{
    return { MessageKind::Error, utf8Name + "の戻しに失敗しました" };
}

// Resolves links in the path, because a temporary folder may itself be reached through one. The
// path must exist, otherwise canonical throws.
std::string Canonical(const std::string &path)
{
    return std::filesystem::canonical(path).string();
}

// One folder with its list, disk, dialogs and journal, made anew for each test. The helpers pass
// these members on, so a test steers a run by changing a member before the call.
class ExecutionTest : public ::testing::Test {
protected:
    // Passes the identity held in listed along with the path. The two must describe the same
    // folder for the renames to take place.
    RunOutcome execute() { return Execute(list, folder.path(), listed, disk, dialogs, journal); }
    RunOutcome undo() { return Undo(list, disk, dialogs, journal); }
    // Refreshes listed together with the rows, as the window does when it loads a folder.
    void reload() { list.load(ListFolder(folder.path(), &listed)); }

    TempFolder folder;
    // Initialised from folder, so folder must stay declared before it.
    FolderId listed = FolderIdOf(folder.path()); // the folder of the list
    RenameList list;
    FaultyDisk disk;
    ScriptedDialogs dialogs;
    UndoJournal journal;
};

// The window's whole cycle: load, new names, "実行", reload, "元に戻す". Names
// of every kind come back byte for byte, a chain included.
TEST_F(ExecutionTest, RoundTripRestoresEveryNameByteForByte)
{
    const std::string legacy = "\x93\xFA\x96\x7B.txt"; // 日本.txt in Shift-JIS
    for (const char *name : { "a", "b", "日本語.txt", "ｱｲｳ.txt", "same.txt", "keep.txt" })
        folder.create(name);
    folder.create(legacy);
    const auto before = folder.files();
    reload();
    ASSERT_EQ(list.rowCount(), 8);
    const std::map<std::string, std::string> newNames = {
        { "a", "c" }, // a chain: a to c ...
        { "b", "a" }, // ... then b to a
        { "日本語.txt", Utf8ToCp932Lossy("英語.txt") },
        { "ｱｲｳ.txt", "\x83\x5C\x95\x5C\xB1.txt" }, // ソ表ｱ.txt
        { "same.txt", "same.txt" }, // already its name
        { legacy, "\x93\xFA\x96\x7B.txt" }, // same name, now in UTF-8
    };
    for (const auto &[diskName, newName] : newNames) {
        ASSERT_NE(RowOf(list, diskName), 0) << diskName;
        list.setCell(RenameList::ColNewName, RowOf(list, diskName), newName);
    }
    list.setCell(RenameList::ColNewName, RowOf(list, "keep.txt"), "never");
    list.setCell(RenameList::ColCheck, RowOf(list, "keep.txt"), "0");
    const int rowOfA = RowOf(list, "a");
    const int rowOfB = RowOf(list, "b");
    ASSERT_LT(rowOfA, rowOfB) << "the chain needs a renamed before b";

    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskExecute, Done }));
    const std::map<std::string, std::string> renamed = {
        { "c", "a" },
        { "a", "b" },
        { "英語.txt", "日本語.txt" },
        { "ソ表ｱ.txt", "ｱｲｳ.txt" },
        { "same.txt", "same.txt" },
        { "日本.txt", legacy },
        { "keep.txt", "keep.txt" },
    };
    EXPECT_EQ(folder.files(), renamed);
    EXPECT_EQ(journal.BackupDir, Canonical(folder.path()));
    EXPECT_EQ(journal.BackupCount, 7);
    ASSERT_EQ(journal.BackupList.size(), 7u);
    EXPECT_EQ(journal.BackupList[rowOfA - 1], (UndoRecord { "a", "c", true }));
    EXPECT_EQ(journal.BackupList[rowOfB - 1], (UndoRecord { "b", "a", true }));
    EXPECT_EQ(
        journal.BackupList[RowOf(list, legacy) - 1], (UndoRecord { legacy, "日本.txt", true }));
    EXPECT_EQ(journal.BackupList[RowOf(list, "same.txt") - 1],
        (UndoRecord { "same.txt", "same.txt", false }));
    EXPECT_EQ(journal.BackupList[RowOf(list, "keep.txt") - 1], UndoRecord {});

    // The window reloads; the list shows the present names.
    reload();
    EXPECT_NE(RowOf(list, "英語.txt"), 0);
    EXPECT_EQ(list.cell(RenameList::ColName, RowOf(list, "日本.txt")), "\x93\xFA\x96\x7B.txt");

    dialogs.shown.clear();
    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
    EXPECT_EQ(folder.files(), before);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(journal, UndoJournal {});
}

// New names that cannot reach the disk as they are fail their own row only.
TEST_F(ExecutionTest, NewNamesWithoutAnExactNameOnDiskFailTheirRow)
{
    // In code page 932 a lead byte such as 0x83 needs a trail byte. It has none at the end of
    // "ab\x83", and the dot in "x\x83.txt" cannot serve as one. The NUL case gives its length of
    // 3, since a string built from the plain literal would end after "a".
    const struct {
        const char *label;
        std::string newName;
    } cases[] = {
        { "a lead byte as the last byte", "ab\x83" },
        { "a split character inside the name", "x\x83.txt" },
        { "a byte that is no character of the code page", "\xFD" },
        { "a NUL byte", std::string("a\0b", 3) },
        { "the folder itself", "." },
        { "the parent folder", ".." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // New objects for each case, because the second row leaves a file "good" in the folder
        // that would block the next case.
        TempFolder here;
        RenameList rows;
        // Each row is the name on disk, the check mark and the new name. The second row is valid
        // and shows that the run goes on after the failure.
        FillList(rows, here, { { "x1", "1", c.newName }, { "x2", "1", "good" } });
        ScriptedDialogs boxes;
        SystemDisk real;
        UndoJournal log;
        ASSERT_EQ(Execute(rows, here.path(), FolderIdOf(here.path()), real, boxes, log),
            RunOutcome::Completed);
        EXPECT_EQ(boxes.shown, (std::vector<ShownBox> { AskExecute, RowFailed(2), Done }));
        EXPECT_EQ(here.files(),
            (std::map<std::string, std::string> { { "x1", "x1" }, { "good", "x2" } }));
        // A failed attempt keeps its record with the old name; only the Renamed flag tells it from
        // a success.
        EXPECT_FALSE(log.BackupList[0].Renamed);
        EXPECT_EQ(log.BackupList[0].OldName, "x1");
    }
}

// A refused rename is reported with its row and the others go on; the undo
// then takes back only what was renamed and never asks for the failed row.
TEST_F(ExecutionTest, RefusedRenameIsReportedAndNotUndone)
{
    FillList(list, folder, { { "a", "1", "A1" }, { "b", "1", "B1" }, { "c", "1", "C1" } });
    // The error is keyed by the old name, so only the second row is refused, and it stays set
    // during the undo.
    disk.failFrom["b"] = EACCES;
    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskExecute, RowFailed(3), Done }));
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "A1", "a" }, { "b", "b" }, { "C1", "c" } }));
    EXPECT_EQ(journal.BackupList[1], (UndoRecord { "b", "B1", false }));

    // Leaves only the requests of the undo to be compared.
    disk.renames.clear();
    dialogs.shown.clear();
    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
    using Rename = std::pair<std::string, std::string>;
    // The undo goes from the last row to the first, which is what lets a chain come back. The
    // record of b is not marked as renamed, so no request for it appears between the two.
    EXPECT_EQ(disk.renames, (std::vector<Rename> { { "C1", "c" }, { "A1", "a" } }));
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "a", "a" }, { "b", "b" }, { "c", "c" } }));
}

// A new name that another file has: the rename fails and that file is never
// touched, not even by an undo after the source was removed by hand.
TEST_F(ExecutionTest, ExistingTargetIsNeverReplacedNorMovedByTheUndo)
{
    // The second row is unchecked and only occupies the name that the first one wants.
    FillList(list, folder, { { "a", "1", "b" }, { "b", "0", "" } });
    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskExecute, RowFailed(2), Done }));
    EXPECT_EQ(folder.files(), (std::map<std::string, std::string> { { "a", "a" }, { "b", "b" } }));

    // With a gone, a rename of b to a would succeed if the undo tried it. That b stays shows that
    // the failed record was skipped.
    std::filesystem::remove(folder.pathOf("a"));
    dialogs.shown.clear();
    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
    EXPECT_EQ(folder.files(), (std::map<std::string, std::string> { { "b", "b" } }));
}

// Two names swapped, and three names turned round a cycle, in one run: by
// swaps where the file system has them, else through one temporary name;
// the undo turns them back.
TEST_F(ExecutionTest, CyclesRenameAsOne)
{
    for (const int exchangeError : { 0, EINVAL }) {
        SCOPED_TRACE(exchangeError == 0 ? "swaps" : "a temporary name");
        TempFolder here;
        const FolderId id = FolderIdOf(here.path());
        FillList(list, here,
            { { "a", "1", "b" }, { "b", "1", "a" }, { "p", "1", "q" }, { "q", "1", "r" },
                { "r", "1", "p" } });
        disk.exchangeError = exchangeError;
        dialogs.shown.clear();
        ASSERT_EQ(Execute(list, here.path(), id, disk, dialogs, journal), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskExecute, Done }));
        EXPECT_EQ(here.files(),
            (std::map<std::string, std::string> {
                { "a", "b" }, { "b", "a" }, { "p", "r" }, { "q", "p" }, { "r", "q" } }));
        dialogs.shown.clear();
        ASSERT_EQ(undo(), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
        EXPECT_EQ(here.files(),
            (std::map<std::string, std::string> {
                { "a", "a" }, { "b", "b" }, { "p", "p" }, { "q", "q" }, { "r", "r" } }));
    }
}

// A step of a cycle that fails puts the cycle back: every file keeps its
// name, each row is reported, and the undo has nothing of it to take back.
TEST_F(ExecutionTest, ACycleThatFailsPartWayIsPutBack)
{
    for (const int exchangeError : { 0, EINVAL }) {
        SCOPED_TRACE(exchangeError == 0 ? "swaps" : "a temporary name");
        TempFolder here;
        const FolderId id = FolderIdOf(here.path());
        FillList(list, here, { { "p", "1", "q" }, { "q", "1", "r" }, { "r", "1", "p" } });
        disk.exchangeError = exchangeError;
        disk.failFrom = { { "r", EACCES } };
        dialogs.shown.clear();
        ASSERT_EQ(Execute(list, here.path(), id, disk, dialogs, journal), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown,
            (std::vector<ShownBox> { AskExecute, RowFailed(2), RowFailed(3), RowFailed(4), Done }));
        EXPECT_EQ(here.files(),
            (std::map<std::string, std::string> { { "p", "p" }, { "q", "q" }, { "r", "r" } }));
        for (const UndoRecord &record : journal.BackupList)
            EXPECT_FALSE(record.Renamed);
        disk.failFrom.clear();
    }
}

// A cycle through a temporary name whose last step fails, and whose way back
// fails too, leaves a file on the temporary name: its row is reported with
// the others, the journal knows where the file is, and the undo brings it
// back once the disk lets it.
TEST_F(ExecutionTest, AFileLeftOnTheTemporaryNameFailsItsRow)
{
    TempFolder here;
    const FolderId id = FolderIdOf(here.path());
    FillList(list, here, { { "p", "1", "q" }, { "q", "1", "r" }, { "r", "1", "p" } });
    const std::string parked = TemporaryName("p", 0);
    disk.exchangeError = EINVAL;
    disk.failFrom = { { parked, EACCES } };
    ASSERT_EQ(Execute(list, here.path(), id, disk, dialogs, journal), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown,
        (std::vector<ShownBox> { AskExecute, RowFailed(2), RowFailed(3), RowFailed(4), Done }));
    EXPECT_EQ(here.files(),
        (std::map<std::string, std::string> { { parked, "p" }, { "q", "q" }, { "r", "r" } }));
    ASSERT_TRUE(journal.BackupList[0].Renamed);
    EXPECT_EQ(journal.BackupList[0].NewName, parked);

    disk.failFrom.clear();
    disk.exchangeError = 0;
    dialogs.shown.clear();
    ASSERT_EQ(Undo(list, disk, dialogs, journal), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
    EXPECT_EQ(here.files(),
        (std::map<std::string, std::string> { { "p", "p" }, { "q", "q" }, { "r", "r" } }));
}

// A shift by one, the renumbering of photos, and a chain that ends at a name
// held by a file that is not renamed: the shift succeeds, the blocked chain
// fails as a whole and moves nothing.
TEST_F(ExecutionTest, ShiftsSucceedAndBlockedChainsFailWhole)
{
    FillList(list, folder,
        { { "IMG_001", "1", "IMG_002" }, { "IMG_002", "1", "IMG_003" },
            { "IMG_003", "1", "IMG_004" }, { "x", "1", "y" }, { "y", "1", "z" },
            { "z", "0", "" } });
    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(
        dialogs.shown, (std::vector<ShownBox> { AskExecute, RowFailed(5), RowFailed(6), Done }));
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "IMG_002", "IMG_001" }, { "IMG_003", "IMG_002" },
            { "IMG_004", "IMG_003" }, { "x", "x" }, { "y", "y" }, { "z", "z" } }));
    dialogs.shown.clear();
    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "IMG_001", "IMG_001" }, { "IMG_002", "IMG_002" },
            { "IMG_003", "IMG_003" }, { "x", "x" }, { "y", "y" }, { "z", "z" } }));
}

// What a run reads of the folder, and when: its names once, before the
// question; again after it only when the folder's stamp says that it
// changed meanwhile; not at all when the plan of the marks knows them, as
// from the load. A name freed while the question waits is taken; a name
// taken meanwhile only fails its row, and nothing is replaced.
TEST_F(ExecutionTest, TheFolderIsReadAgainOnlyWhenItChangedWhileAsking)
{
    // Changes the folder's times as well, so that the change shows in its
    // stamp even within one step of the file system's clock.
    const auto touched = [](const TempFolder &here) {
        const struct timespec times[2] = { { 0, UTIME_OMIT }, { 1000000000, 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, here.path().c_str(), times, 0), 0);
    };
    const struct {
        const char *label;
        bool withMarks;
        std::function<void(const TempFolder &)> whileAsking;
        int listings;
        std::vector<ShownBox> boxes;
        std::map<std::string, std::string> files;
    } cases[] = {
        { "unchanged", false, [](const TempFolder &) {}, 1, { AskExecute, RowFailed(3), Done },
            { { "b", "a" }, { "c", "c" }, { "d", "d" } } },
        { "unchanged, with the marks of the load", true, [](const TempFolder &) {}, 0,
            { AskExecute, RowFailed(3), Done }, { { "b", "a" }, { "c", "c" }, { "d", "d" } } },
        { "the name freed while asking", false,
            [&](const TempFolder &here) {
                std::filesystem::remove(here.pathOf("d"));
                touched(here);
            },
            2, { AskExecute, Done }, { { "b", "a" }, { "d", "c" } } },
        { "the name freed while asking, with the marks of the load", true,
            [&](const TempFolder &here) {
                std::filesystem::remove(here.pathOf("d"));
                touched(here);
            },
            1, { AskExecute, Done }, { { "b", "a" }, { "d", "c" } } },
        { "a name taken while asking", true,
            [&](const TempFolder &here) {
                std::ofstream(here.pathOf("b")) << "new";
                touched(here);
            },
            1, { AskExecute, RowFailed(2), RowFailed(3), Done },
            { { "a", "a" }, { "b", "new" }, { "c", "c" }, { "d", "d" } } },
        { "a name taken while asking, in the same step of the clock", false,
            [](const TempFolder &here) { std::ofstream(here.pathOf("b")) << "new"; }, -1,
            { AskExecute, RowFailed(2), RowFailed(3), Done },
            { { "a", "a" }, { "b", "new" }, { "c", "c" }, { "d", "d" } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder here;
        RenameList rows;
        // "d" is a file that the list does not show: it came after the load.
        FillList(rows, here, { { "a", "1", "b" }, { "c", "1", "d" } });
        here.create("d");
        RenamePlan marks;
        if (c.withMarks) {
            std::vector<std::string> unlisted;
            std::vector<std::string> folders;
            bool foldsCase = false;
            FolderStamp stamp;
            (void)ReadFolderFiles(here.path(), nullptr, &unlisted, &foldsCase, &folders, &stamp);
            marks.setFolderNames(unlisted, foldsCase, folders, stamp);
            marks.reset(rows);
        }
        FaultyDisk counting;
        ScriptedDialogs boxes;
        boxes.onShow = [&](const ShownBox &box) {
            if (box == AskExecute)
                c.whileAsking(here);
        };
        UndoJournal log;
        ASSERT_EQ(Execute(rows, here.path(), FolderIdOf(here.path()), counting, boxes, log, {},
                      c.withMarks ? &marks : nullptr),
            RunOutcome::Completed);
        if (c.listings >= 0) {
            EXPECT_EQ(counting.listings, c.listings);
        }
        EXPECT_EQ(boxes.shown, c.boxes);
        EXPECT_EQ(here.files(), c.files);
    }
}

// A step that fails in the middle of a chain: the rows that wait for it fail
// with it, the rest of the chain goes on, and the undo takes back only that.
TEST_F(ExecutionTest, AFailureInTheMiddleOfAChainStopsWhatWaitsForIt)
{
    FillList(list, folder, { { "a", "1", "b" }, { "b", "1", "c" }, { "c", "1", "d" } });
    disk.failFrom["b"] = EACCES;
    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(
        dialogs.shown, (std::vector<ShownBox> { AskExecute, RowFailed(2), RowFailed(3), Done }));
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "a", "a" }, { "b", "b" }, { "d", "c" } }));
    disk.failFrom.clear();
    dialogs.shown.clear();
    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "a", "a" }, { "b", "b" }, { "c", "c" } }));
}

// Files renamed or removed behind the program's back: their records fail,
// last row first, and the rest come back.
TEST_F(ExecutionTest, UndoReportsRecordsWhoseFilesAreGone)
{
    FillList(list, folder,
        { { "a", "1", Utf8ToCp932Lossy("日本.txt") }, { "b", "1", "B" }, { "c", "1", "C" } });
    ASSERT_EQ(execute(), RunOutcome::Completed);
    std::filesystem::remove(folder.pathOf("日本.txt"));
    // The file lives on as "elsewhere" with the content "c", but the undo looks for the recorded
    // name "C" and does not search for it.
    std::filesystem::rename(folder.pathOf("C"), folder.pathOf("elsewhere"));

    dialogs.shown.clear();
    ASSERT_EQ(undo(), RunOutcome::Completed);
    // Row 3 is tried before row 1, so "C" is reported first. The box names the file by its new
    // name, in UTF-8, and Restored still closes the run.
    EXPECT_EQ(dialogs.shown,
        (std::vector<ShownBox> { AskUndo, BackFailed("C"), BackFailed("日本.txt"), Restored }));
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "b", "b" }, { "elsewhere", "c" } }));
    // The journal is emptied even though two records failed, so those two cannot be tried again.
    EXPECT_TRUE(journal.empty());
}

// The undo works in the folder of the execution, whatever the list shows now,
// and keeps the list at one row per record behind its boxes.
TEST_F(ExecutionTest, UndoRenamesInBackupDirAndSizesTheList)
{
    FillList(list, folder, { { "a", "1", "A" }, { "b", "1", "B" } });
    ASSERT_EQ(execute(), RunOutcome::Completed);

    TempFolder other;
    for (const char *name : { "p", "q", "r", "s", "t" })
        other.create(name);
    // Five files and the header give 6 rows, a number that differs from the 3 the undo should
    // leave.
    list.load(ListFolder(other.path()));
    ASSERT_EQ(list.rowCount(), 6);
    const auto otherBefore = other.files();

    std::vector<int> rowCounts;
    // Samples the list while each box is up: 6 rows at the question, then 3 at the final message,
    // which is two records plus the header.
    dialogs.onShow = [&](const ShownBox &) { rowCounts.push_back(list.rowCount()); };
    dialogs.shown.clear();
    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(rowCounts, (std::vector<int> { 6, 3 }));
    EXPECT_EQ(folder.files(), (std::map<std::string, std::string> { { "a", "a" }, { "b", "b" } }));
    EXPECT_EQ(other.files(), otherBefore);
}

// An execution that cannot enter its folder must leave no trace. The error code picks the text:
// some codes share one, and a code without a text of its own is shown by number, as EIO is with
// "I/O エラー (5)".
TEST_F(ExecutionTest, ExecutionFolderFailuresShowTheIoErrorAndKeepTheJournal)
{
    const struct {
        const char *label;
        int err;
        std::string text;
    } cases[] = {
        { "no such folder", ENOENT, "ファイルが見つかりません." },
        { "a file in the path", ENOTDIR, "ファイル名の指定が間違っています." },
        { "a path too long", ENAMETOOLONG, "ファイル名の指定が間違っています." },
        { "a loop of links", ELOOP, "ファイル名の指定が間違っています." },
        { "no search permission", EACCES, "ファイルへのアクセスが拒否されました." },
        { "not permitted", EPERM, "ファイルへのアクセスが拒否されました." },
        { "any other cause", EIO, "I/O エラー (5)" },
        { "too many open files", EMFILE, "I/O エラー (24)" },
    };
    // Filled beforehand, so that a journal cleared or overwritten before the change of folder
    // succeeds would show up.
    const UndoJournal earlier { { UndoRecord { "x", "y", true } }, "/earlier", 1, { 1, 2 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder here;
        RenameList rows;
        FillList(rows, here, { { "a", "1", "A" } });
        const auto before = here.files();
        FaultyDisk failing;
        // Makes the change of folder fail with this error, although the folder itself is present.
        failing.changeError = c.err;
        ScriptedDialogs boxes;
        UndoJournal log = earlier;
        EXPECT_EQ(Execute(rows, here.path(), FolderIdOf(here.path()), failing, boxes, log),
            RunOutcome::FolderFailed);
        // The run ends with the error box; Done does not follow.
        EXPECT_EQ(
            boxes.shown, (std::vector<ShownBox> { AskExecute, { MessageKind::AppError, c.text } }));
        EXPECT_EQ(log, earlier);
        EXPECT_EQ(here.files(), before);
    }
}

// The folder goes away while "実行しますか？" waits for the answer.
TEST_F(ExecutionTest, FolderThatVanishesWhileAskingFailsTheChange)
{
    FillList(list, folder, { { "a", "1", "A" } });
    const std::string moved = folder.path() + "-moved";
    // The hook runs while the question is shown, so the folder disappears after the run has begun
    // but before it is entered.
    dialogs.onShow = [&](const ShownBox &box) {
        if (box == AskExecute)
            std::filesystem::rename(folder.path(), moved);
    };
    const RunOutcome outcome = execute();
    // Moved back before the expectations, because they read the folder by its original path.
    std::filesystem::rename(moved, folder.path());
    EXPECT_EQ(outcome, RunOutcome::FolderFailed);
    EXPECT_EQ(dialogs.shown,
        (std::vector<ShownBox> {
            AskExecute, { MessageKind::AppError, "ファイルが見つかりません." } }));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(folder.files(), (std::map<std::string, std::string> { { "a", "a" } }));
}

// BackupDir is gone when the undo starts: the I/O error, an unchanged journal
// and list; once the folder is back, the undo succeeds.
TEST_F(ExecutionTest, UndoOfAVanishedBackupDirCanBeTriedAgain)
{
    FillList(list, folder, { { "a", "1", "A" } });
    ASSERT_EQ(execute(), RunOutcome::Completed);
    // Kept to show that the failed undo leaves the journal as it was, which the second attempt
    // depends on.
    const UndoJournal afterExecution = journal;
    const std::string moved = folder.path() + "-moved";
    std::filesystem::rename(folder.path(), moved);
    reload(); // the selected folder is gone: one blank row
    // A completed undo of one record would leave 2 rows, so 4 shows whether the failed one resized
    // the list.
    list.setRowCount(4);

    dialogs.shown.clear();
    const RunOutcome outcome = undo();
    std::filesystem::rename(moved, folder.path());
    EXPECT_EQ(outcome, RunOutcome::FolderFailed);
    EXPECT_EQ(dialogs.shown,
        (std::vector<ShownBox> {
            AskUndo, { MessageKind::AppError, "ファイルが見つかりません." } }));
    EXPECT_EQ(journal, afterExecution);
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(folder.files(), (std::map<std::string, std::string> { { "A", "a" } }));

    dialogs.shown.clear();
    // No reload is needed in between: the undo takes its folder and its names from the journal.
    EXPECT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(folder.files(), (std::map<std::string, std::string> { { "a", "a" } }));
}

// The journal's states and transitions, one event after the other.
TEST_F(ExecutionTest, JournalStates)
{
    FillList(list, folder, { { "a", "1", "b" }, { "b", "1", "c" }, { "c", "1", "a" } });
    const std::string dir = Canonical(folder.path());
    const auto fillAgain = [&](const std::vector<RowSetup> &rows) { SetRows(list, rows); };
    const UndoJournal allFailed { { { "a", "b", false }, { "b", "c", false }, { "c", "a", false } },
        dir, 3, listed };
    const UndoJournal secondOnly { { { "a", "x", true }, {}, {} }, dir, 3, listed };

    const struct {
        const char *label;
        std::function<RunOutcome()> event;
        RunOutcome outcome;
        UndoJournal journal;
    } steps[] = {
        { "undo at start does nothing", [&] { return undo(); }, RunOutcome::NothingToUndo, {} },
        { "a refused execution leaves it empty",
            [&] {
                list.setAllChecks("0");
                return execute();
            },
            RunOutcome::Refused, {} },
        { "a declined execution leaves it empty",
            [&] {
                list.setAllChecks("1");
                dialogs.answer = false;
                return execute();
            },
            RunOutcome::Declined, {} },
        { "a failed change of folder leaves it empty",
            [&] {
                dialogs.answer = true;
                disk.changeError = EACCES;
                return execute();
            },
            RunOutcome::FolderFailed, {} },
        { "an execution whose renames all fail holds every attempt",
            [&] {
                disk.changeError = 0;
                for (const char *name : { "a", "b", "c" })
                    disk.failFrom[name] = EACCES;
                return execute();
            },
            RunOutcome::Completed, allFailed },
        { "a second execution replaces it; unchecked rows have empty records",
            [&] {
                disk.failFrom.clear();
                fillAgain({ { "a", "1", "x" }, { "b", "0", "y" }, { "c", "0", "z" } });
                return execute();
            },
            RunOutcome::Completed, secondOnly },
        { "a refused execution keeps it",
            [&] {
                list.setAllChecks("0");
                return execute();
            },
            RunOutcome::Refused, secondOnly },
        { "a declined undo keeps it",
            [&] {
                dialogs.answer = false;
                return undo();
            },
            RunOutcome::Declined, secondOnly },
        { "an undo whose change of folder fails keeps it",
            [&] {
                dialogs.answer = true;
                disk.changeError = ENOENT;
                return undo();
            },
            RunOutcome::FolderFailed, secondOnly },
        { "a completed undo empties it",
            [&] {
                disk.changeError = 0;
                return undo();
            },
            RunOutcome::Completed, {} },
        { "a second undo does nothing", [&] { return undo(); }, RunOutcome::NothingToUndo, {} },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.label);
        const std::size_t boxesBefore = dialogs.shown.size();
        EXPECT_EQ(step.event(), step.outcome);
        EXPECT_EQ(journal, step.journal);
        if (step.outcome == RunOutcome::NothingToUndo) {
            EXPECT_EQ(dialogs.shown.size(), boxesBefore) << "no box at all";
        }
    }
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "a", "a" }, { "b", "b" }, { "c", "c" } }));
}

// Progress comes at the start, after every 256 rows and at the end. 600 is no multiple of 256, so
// the last value shows that the end is reported on its own.
TEST_F(ExecutionTest, ProgressIsReportedUpToTheEnd)
{
    std::vector<RowSetup> rows;
    for (int i = 0; i < 600; ++i)
        rows.push_back({ "f" + std::to_string(i), "1", "g" + std::to_string(i) });
    FillList(list, folder, rows);
    std::vector<std::size_t> done;
    const Progress progress = [&](std::size_t d, std::size_t total) {
        EXPECT_EQ(total, 600u);
        done.push_back(d);
    };
    // Called directly, because the fixture's helpers pass no progress callback.
    ASSERT_EQ(Execute(list, folder.path(), listed, disk, dialogs, journal, progress),
        RunOutcome::Completed);
    EXPECT_EQ(done, (std::vector<std::size_t> { 0, 256, 512, 600 }));
    done.clear();
    ASSERT_EQ(Undo(list, disk, dialogs, journal, progress), RunOutcome::Completed);
    EXPECT_EQ(done, (std::vector<std::size_t> { 0, 256, 512, 600 }));
    // The last file has its old name back, so the undo did reach the end.
    EXPECT_EQ(folder.files().count("f599"), 1u);
}

// How many handles of this process are open on the folder \p path.
int HandlesOn(const std::string &path)
{
    // The links under /proc/self/fd give resolved paths, so the path is resolved as well before
    // the comparison.
    const std::string target = Canonical(path);
    int count = 0;
    DIR *fds = opendir("/proc/self/fd");
    while (const dirent *entry = readdir(fds)) {
        char buffer[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
        // readlink writes no terminating NUL, so the length comes from n. It fails with a negative
        // n for entries that are no links, such as "." and "..", and these are passed over.
        if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target)
            ++count;
    }
    closedir(fds);
    return count;
}

TEST_F(ExecutionTest, NoHandleOnTheFolderOutlivesARun)
{
    FillList(list, folder, { { "a", "1", "b" } });
    std::vector<int> handlesAtBoxes;
    // Counts the handles at each box, so one held open across a question or a final message is
    // noticed.
    dialogs.onShow = [&](const ShownBox &) { handlesAtBoxes.push_back(HandlesOn(folder.path())); };
    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(HandlesOn(folder.path()), 0);
    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(HandlesOn(folder.path()), 0);
    // Asked before the folder is opened, told after it is let go.
    EXPECT_EQ(handlesAtBoxes, (std::vector<int> { 0, 0, 0, 0 }));
    EXPECT_EQ(folder.files(), (std::map<std::string, std::string> { { "a", "a" } }));
}

// What may have become of the folder "photos" between the load (or the
// execution) and the press of the button. The renames happen only where the
// path still leads to the very folder; a folder moved within its file system
// fails as a missing one until its path leads to it again.
struct FolderChange {
    const char *label;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*change)(const std::string &root);
    // True where the path still leads to the listed folder itself, so that the renames are
    // expected to happen.
    bool stillThere;
};

// Stays below the same root, so the folder keeps its identity and only its path changes.
void MoveAway(const std::string &root)
{
    std::filesystem::rename(root + "/photos", root + "/moved");
}

const FolderChange FolderChanges[] = {
    { "moved away", &MoveAway, false },
    { "another folder in its place",
        [](const std::string &root) {
            // The folder put in its place has files of the same names, so names alone cannot tell
            // the two apart. Their content "other" can.
            MoveAway(root);
            std::filesystem::create_directory(root + "/photos");
            for (const char *name : { "a", "b" })
                std::ofstream(root + "/photos/" + name) << "other";
        },
        false },
    { "a link to another folder in its place",
        [](const std::string &root) {
            MoveAway(root);
            std::filesystem::create_directory(root + "/other");
            for (const char *name : { "a", "b" })
                std::ofstream(root + "/other/" + name) << "other";
            // The target is relative and is resolved from the folder that holds the link, which is
            // the root.
            std::filesystem::create_directory_symlink("other", root + "/photos");
        },
        false },
    { "moved, with a link to it in its place",
        [](const std::string &root) {
            MoveAway(root);
            std::filesystem::create_directory_symlink("moved", root + "/photos");
        },
        true },
};

// Every file below \p root, by its path below it, with its content.
std::map<std::string, std::string> Tree(const std::string &root)
{
    // The iterator does not descend into links to folders by default. With "photos" linked to
    // "moved", the file is therefore listed once, as "moved/b".
    std::map<std::string, std::string> tree;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        // is_regular_file follows links, so links to files need the second test.
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        tree[std::filesystem::relative(entry.path(), root).string()].assign(
            std::istreambuf_iterator<char>(in), {});
    }
    return tree;
}

// The folder "photos" of \p root with the one file "a", listed, and the new
// name "b" typed for it.
struct ListedPhotos {
    explicit ListedPhotos(const TempFolder &root)
        : path(root.pathOf("photos"))
    {
        std::filesystem::create_directory(path);
        std::ofstream(path + "/a") << "a";
        list.load(ListFolder(path, &listed));
        list.setCell(RenameList::ColNewName, 1, "b");
    }
    std::string path;
    RenameList list;
    FolderId listed;
};

TEST(FolderIdentity, ExecutionRenamesOnlyInTheListedFolder)
{
    for (const FolderChange &c : FolderChanges) {
        SCOPED_TRACE(c.label);
        TempFolder root;
        ListedPhotos listing(root);
        const std::string &photos = listing.path;
        RenameList &list = listing.list;
        const FolderId &listed = listing.listed;
        ScriptedDialogs dialogs;
        std::map<std::string, std::string> before;
        // Past the folder test, while the confirmation waits.
        dialogs.onShow = [&](const ShownBox &box) {
            if (box == AskExecute) {
                // Changed first and recorded afterwards, so before describes the folders as the
                // execution finds them once the question is answered.
                c.change(root.path());
                before = Tree(root.path());
            }
        };
        SystemDisk disk;
        UndoJournal journal;

        const RunOutcome outcome = Execute(list, photos, listed, disk, dialogs, journal);
        if (c.stillThere) {
            EXPECT_EQ(outcome, RunOutcome::Completed);
            // The rename reached the moved folder through the link: the name is now b and the
            // content is still "a".
            EXPECT_EQ(
                Tree(root.path()), (std::map<std::string, std::string> { { "moved/b", "a" } }));
        } else {
            EXPECT_EQ(outcome, RunOutcome::FolderFailed);
            // The message is the one for a missing folder, even where another folder stands at the
            // path.
            EXPECT_EQ(dialogs.shown,
                (std::vector<ShownBox> {
                    AskExecute, { MessageKind::AppError, "ファイルが見つかりません." } }));
            EXPECT_TRUE(journal.empty());
            EXPECT_EQ(Tree(root.path()), before);
        }
    }
}

TEST(FolderIdentity, UndoRenamesOnlyInTheFolderOfTheExecution)
{
    for (const FolderChange &c : FolderChanges) {
        SCOPED_TRACE(c.label);
        TempFolder root;
        ListedPhotos listing(root);
        const std::string &photos = listing.path;
        RenameList &list = listing.list;
        const FolderId &listed = listing.listed;
        ScriptedDialogs dialogs;
        SystemDisk disk;
        UndoJournal journal;
        ASSERT_EQ(Execute(list, photos, listed, disk, dialogs, journal), RunOutcome::Completed);
        const UndoJournal afterExecution = journal;
        // Here the change comes between two complete runs, so the undo has to recognise the folder
        // from what the journal holds.
        c.change(root.path());
        const auto before = Tree(root.path());

        dialogs.shown.clear();
        const RunOutcome outcome = Undo(list, disk, dialogs, journal);
        if (c.stillThere) {
            EXPECT_EQ(outcome, RunOutcome::Completed);
            EXPECT_EQ(
                Tree(root.path()), (std::map<std::string, std::string> { { "moved/a", "a" } }));
            // The undo has completed and used up the journal, so there is no second attempt to
            // make.
            continue;
        }
        EXPECT_EQ(outcome, RunOutcome::FolderFailed);
        EXPECT_EQ(dialogs.shown,
            (std::vector<ShownBox> {
                AskUndo, { MessageKind::AppError, "ファイルが見つかりません." } }));
        EXPECT_EQ(journal, afterExecution);
        EXPECT_EQ(Tree(root.path()), before);

        // Once the path leads to the folder again, the same undo succeeds.
        std::filesystem::remove_all(photos);
        // The place must be empty before the folder moves back. Where a link stood there,
        // remove_all took away only the link and left its target alone.
        std::filesystem::rename(root.pathOf("moved"), photos);
        ASSERT_EQ(Undo(list, disk, dialogs, journal), RunOutcome::Completed);
        EXPECT_EQ(Tree(photos), (std::map<std::string, std::string> { { "a", "a" } }));
    }
}

// A disk without RENAME_NOREPLACE and hard links, where another process moves
// a file of its own onto the new name while it is reserved: that row fails,
// the other process's file stays, the other rows are renamed.
TEST(LastResortRename, RaceFailsTheRowOnly)
{
    TempFolder folder;
    RenameList list;
    FillList(list, folder, { { "a", "1", "b" }, { "c", "1", "d" } });
    RacingCalls calls;
    // Runs at each reservation but must act only on the first. For a to b neither file exists, so
    // "theirs" is made and moved. For c to d the name d is already reserved, and that stops it.
    calls.afterReserving = [&] {
        if (!std::filesystem::exists(folder.pathOf("theirs"))
            && !std::filesystem::exists(folder.pathOf("d"))) {
            folder.create("theirs");
            // This rename replaces the reserved b, so the name now belongs to the other file and a
            // must not be moved over it.
            std::filesystem::rename(folder.pathOf("theirs"), folder.pathOf("b"));
        }
    };
    FaultyDisk disk(calls);
    ScriptedDialogs dialogs;
    UndoJournal journal;
    ASSERT_EQ(Execute(list, folder.path(), FolderIdOf(folder.path()), disk, dialogs, journal),
        RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskExecute, RowFailed(2), Done }));
    // b holds "theirs", so the other file was neither replaced nor removed when the row failed,
    // and a is still under its old name.
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> { { "a", "a" }, { "b", "theirs" }, { "d", "c" } }));
}

} // namespace
} // namespace velmaro::test
