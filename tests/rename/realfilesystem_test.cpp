// The execution and the undo on file systems of their own: tmpfs, ext4 on a
// loop device, and exFAT through FUSE, which ignores case as the cards of
// cameras and most USB sticks do. Each test mounts its own volume and skips,
// saying why, where that cannot be done (it needs root).
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rename/execution.h"
#include "model/folderlisting.h"
#include "mountedvolume.h"
#include "model/renamelist.h"
#include "support/scripteddialogs.h"
#include "rename/renameplan.h"
#include "rename/systemdisk.h"
#include "support/tempfolder.h"
#include "testlist.h"
#include "rename/undojournal.h"

namespace velmaro::test {
namespace {

using Files = std::map<std::string, std::string>;

const ShownBox AskExecute { MessageKind::Confirmation, "実行しますか？" };
const ShownBox AskUndo { MessageKind::Confirmation, "実行前に戻しますか？" };
const ShownBox Done { MessageKind::Information, "完了しました" };
const ShownBox Restored { MessageKind::Information, "元に戻しました" };

class RealFileSystem : public ::testing::TestWithParam<VolumeKind> {
protected:
    void SetUp() override
    {
        volume = std::make_unique<MountedVolume>(GetParam());
        if (!volume->mounted())
            GTEST_SKIP() << "cannot mount the volume here: " << volume->whyNot();
        folder = volume->folder();
    }
    void TearDown() override
    {
        folder.reset();
        volume.reset();
    }

    [[nodiscard]] bool foldsCase() const { return GetParam() == VolumeKind::ExFat; }

    // Makes the files, lists the folder as the window does, and gives the
    // rows named in \p newNames their new names.
    void load(
        const std::vector<std::string> &names, const std::map<std::string, std::string> &newNames)
    {
        for (const std::string &name : names)
            folder->create(name);
        list.load(ListFolder(folder->path(), &listed));
        for (const auto &[name, newName] : newNames) {
            ASSERT_NE(RowOf(list, name), 0) << name;
            list.setCell(RenameList::ColNewName, RowOf(list, name), newName);
        }
    }

    // The error box of the row whose file is \p name.
    [[nodiscard]] ShownBox rowFailed(const std::string &name) const
    {
        return { MessageKind::Error,
            std::to_string(RowOf(list, name) + 1) + "行目の変換に失敗しました" };
    }

    RunOutcome execute() { return Execute(list, folder->path(), listed, disk, dialogs, journal); }
    RunOutcome undo() { return Undo(list, disk, dialogs, journal); }

    std::unique_ptr<MountedVolume> volume;
    std::unique_ptr<TempFolder> folder;
    RenameList list;
    FolderId listed;
    SystemDisk disk;
    ScriptedDialogs dialogs;
    UndoJournal journal;
};

// "小文字にする" and "実行" on a camera's photos, and back.
TEST_P(RealFileSystem, CaseOnlyRenamesAndTheirUndo)
{
    load({ "IMG_0001.JPG", "IMG_0002.JPG", "Notes.txt" },
        { { "IMG_0001.JPG", "img_0001.jpg" }, { "IMG_0002.JPG", "img_0002.jpg" },
            { "Notes.txt", "NOTES.TXT" } });
    const Files before = folder->files();

    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskExecute, Done }));
    EXPECT_EQ(folder->files(),
        (Files { { "img_0001.jpg", "IMG_0001.JPG" }, { "img_0002.jpg", "IMG_0002.JPG" },
            { "NOTES.TXT", "Notes.txt" } }));

    dialogs.shown.clear();
    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
    EXPECT_EQ(folder->files(), before);
}

// A new name that another file holds under another spelling: where case
// counts it is a free name; where it does not, the row fails and nothing is
// replaced. The undo takes back exactly what was done.
TEST_P(RealFileSystem, NamesThatDifferFromAnotherFileOnlyInCase)
{
    const struct {
        const char *label;
        std::vector<std::string> names;
        std::map<std::string, std::string> newNames;
        bool caseSensitiveOnly; // the files cannot all exist where case is ignored
        std::vector<std::string> failedWhereCaseIsIgnored; // rows, by file
        Files afterWhereCaseIsIgnored;
        std::vector<std::string> failedWhereCaseCounts;
        Files afterWhereCaseCounts;
    } cases[] = {
        { "another file's name in other case", { "a.jpg", "x.jpg" }, { { "x.jpg", "A.JPG" } },
            false, { "x.jpg" }, { { "a.jpg", "a.jpg" }, { "x.jpg", "x.jpg" } }, {},
            { { "a.jpg", "a.jpg" }, { "A.JPG", "x.jpg" } } },
        { "the other spelling held by another file", { "IMG.JPG", "img.jpg" },
            { { "IMG.JPG", "img.jpg" } }, true, {}, {}, { "IMG.JPG" },
            { { "IMG.JPG", "IMG.JPG" }, { "img.jpg", "img.jpg" } } },
        { "a name that differs only in case from another row's new name", { "p.txt", "q.txt" },
            { { "p.txt", "New.txt" }, { "q.txt", "new.txt" } }, false, { "q.txt" },
            { { "New.txt", "p.txt" }, { "q.txt", "q.txt" } }, {},
            { { "New.txt", "p.txt" }, { "new.txt", "q.txt" } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.caseSensitiveOnly && foldsCase())
            continue;
        folder = volume->folder();
        dialogs.shown.clear();
        load(c.names, c.newNames);
        const Files before = folder->files();
        std::vector<ShownBox> boxes { AskExecute };
        for (const std::string &name :
            foldsCase() ? c.failedWhereCaseIsIgnored : c.failedWhereCaseCounts)
            boxes.push_back(rowFailed(name));
        boxes.push_back(Done);

        ASSERT_EQ(execute(), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, boxes);
        EXPECT_EQ(
            folder->files(), foldsCase() ? c.afterWhereCaseIsIgnored : c.afterWhereCaseCounts);

        dialogs.shown.clear();
        ASSERT_EQ(undo(), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
        EXPECT_EQ(folder->files(), before);
    }
}

// A chain in row order (A.txt to c.txt, then b.txt to a.txt, which the first
// row freed in another spelling), a change of case in the same run, and the
// undo, which restores every spelling.
TEST_P(RealFileSystem, ChainAndItsUndo)
{
    load({ "A.txt", "b.txt", "D.txt" },
        { { "A.txt", "c.txt" }, { "b.txt", "a.txt" }, { "D.txt", "d.txt" } });
    ASSERT_LT(RowOf(list, "A.txt"), RowOf(list, "b.txt"));
    const Files before = folder->files();

    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskExecute, Done }));
    EXPECT_EQ(folder->files(),
        (Files { { "c.txt", "A.txt" }, { "a.txt", "b.txt" }, { "d.txt", "D.txt" } }));

    ASSERT_EQ(undo(), RunOutcome::Completed);
    EXPECT_EQ(folder->files(), before);
}

// Swaps, cycles and a name held under another case: the marks, worked out as
// the window does at a load, name exactly the rows whose rename fails, and
// the undo restores every name, on every file system. exFAT through FUSE
// cannot swap two names in one step, so its cycles go through a temporary
// name.
TEST_P(RealFileSystem, MarksAgreeWithTheRunAndCyclesTurnBack)
{
    const struct {
        const char *label;
        std::vector<std::string> names;
        std::map<std::string, std::string> newNames;
        std::vector<std::string> failedWhereCaseIsIgnored; // rows, by file
        bool failsEverywhere = false; // those rows fail where case counts too
    } cases[] = {
        { "a swap", { "a.txt", "b.txt" }, { { "a.txt", "b.txt" }, { "b.txt", "a.txt" } }, {} },
        { "a cycle of three", { "p", "q", "r" }, { { "p", "q" }, { "q", "r" }, { "r", "p" } }, {} },
        { "a swap that changes case too", { "a.txt", "b.txt" },
            { { "a.txt", "B.TXT" }, { "b.txt", "A.TXT" } }, {} },
        { "another file's name in other case", { "a", "b" }, { { "b", "A" } }, { "b" } },
        { "a chain that the rows meet from its far end", { "k1", "k2", "k3" },
            { { "k1", "k0" }, { "k2", "k1" }, { "k3", "k2" } }, {} },
        { "a cycle blocked by an unchecked file's name", { "p", "q", "u" },
            { { "p", "q" }, { "q", "u" } }, { "p", "q" }, true },
        { "a shift", { "IMG_1", "IMG_2", "IMG_3" },
            { { "IMG_1", "IMG_2" }, { "IMG_2", "IMG_3" }, { "IMG_3", "img_4" } }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        folder = volume->folder();
        dialogs.shown.clear();
        load(c.names, c.newNames);
        const Files before = folder->files();

        std::vector<std::string> unlisted;
        bool folds = false;
        (void)ReadFolderFiles(folder->path(), nullptr, &unlisted, &folds);
        EXPECT_EQ(folds, foldsCase());
        RenamePlan marks;
        marks.setFolderNames(unlisted, folds);
        marks.reset(list);
        std::vector<ShownBox> boxes { AskExecute };
        std::vector<ShownBox> marked { AskExecute };
        for (int r = 1; r < list.rowCount(); ++r) {
            if (marks.verdict(r).problem != RowProblem::None)
                marked.push_back(
                    { MessageKind::Error, std::to_string(r + 1) + "行目の変換に失敗しました" });
        }
        marked.push_back(Done);
        for (const std::string &name : c.failedWhereCaseIsIgnored) {
            if (foldsCase() || c.failsEverywhere)
                boxes.push_back(rowFailed(name));
        }
        boxes.push_back(Done);

        ASSERT_EQ(execute(), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, boxes);
        EXPECT_EQ(marked, boxes);
        for (const auto &[name, newName] : c.newNames) {
            const bool failed = (foldsCase() || c.failsEverywhere)
                && std::count(
                    c.failedWhereCaseIsIgnored.begin(), c.failedWhereCaseIsIgnored.end(), name);
            EXPECT_EQ(folder->files().count(failed ? name : newName), 1u) << name;
        }

        dialogs.shown.clear();
        ASSERT_EQ(undo(), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
        EXPECT_EQ(folder->files(), before);
    }
}

// A thousand photos renumbered up by one, and back down: the longest chain,
// met from either end, and its undo.
TEST_P(RealFileSystem, ShiftsOfAThousandFiles)
{
    const auto name = [](int i) {
        std::string digits = std::to_string(i);
        return "IMG_" + std::string(4 - digits.size(), '0') + digits + ".JPG";
    };
    for (const int by : { 1, -1 }) {
        SCOPED_TRACE(by > 0 ? "up" : "down");
        folder = volume->folder();
        std::vector<std::string> names;
        std::map<std::string, std::string> newNames;
        for (int i = 1; i <= 1000; ++i) {
            names.push_back(name(i));
            newNames[name(i)] = name(i + by);
        }
        load(names, newNames);
        const Files before = folder->files();
        dialogs.shown.clear();
        ASSERT_EQ(execute(), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskExecute, Done }));
        const Files after = folder->files();
        ASSERT_EQ(after.size(), 1000u);
        for (int i = 1; i <= 1000; ++i)
            EXPECT_EQ(after.at(name(i + by)), name(i));
        dialogs.shown.clear();
        ASSERT_EQ(undo(), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
        EXPECT_EQ(folder->files(), before);
    }
}

// Random lists over a real folder: the rows the marks show are exactly the
// rows whose rename fails, a duplicate refuses the run, and the undo brings
// back every name. New names come from the files' own names in both cases,
// a hidden file's, a sub-folder's and a few free ones.
TEST_P(RealFileSystem, RandomListsMarkWhatTheRunFails)
{
    const std::vector<std::string> files = { "f0", "f1", "f2", "f3", "f4", "f5" };
    const std::vector<std::string> pool
        = { "f0", "f1", "f2", "f3", "f4", "f5", "F1", "F2", "n1", "n2", "N1", ".h", "dir", "" };
    std::mt19937 random(20261231u);
    int completed = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        folder = volume->folder();
        folder->create(".h");
        folder->createFolder("dir");
        // Distinct new names (a duplicate only refuses the run), in any
        // order: chains, cycles and blocked names come and go.
        std::vector<std::string> picks = pool;
        std::shuffle(picks.begin(), picks.end(), random);
        std::map<std::string, std::string> newNames;
        for (std::size_t i = 0; i < files.size(); ++i)
            newNames[files[i]] = picks[i];
        load(files, newNames);
        for (int r = 1; r < list.rowCount(); ++r) {
            if (random() % 5 == 0)
                list.setCell(RenameList::ColCheck, r, "0");
        }
        const Files before = folder->files();

        std::vector<std::string> unlisted;
        bool folds = false;
        (void)ReadFolderFiles(folder->path(), nullptr, &unlisted, &folds);
        RenamePlan marks;
        marks.setFolderNames(unlisted, folds);
        marks.reset(list);
        std::vector<ShownBox> expected { AskExecute };
        bool duplicate = false;
        for (int r = 1; r < list.rowCount(); ++r) {
            const RowProblem problem = marks.verdict(r).problem;
            duplicate = duplicate || problem == RowProblem::Duplicate;
            if (problem != RowProblem::None)
                expected.push_back(
                    { MessageKind::Error, std::to_string(r + 1) + "行目の変換に失敗しました" });
        }
        expected.push_back(Done);

        dialogs.shown.clear();
        const RunOutcome outcome = execute();
        EXPECT_FALSE(duplicate);
        if (outcome == RunOutcome::Refused) // nothing ready to rename
            continue;
        ++completed;
        ASSERT_EQ(outcome, RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, expected);
        dialogs.shown.clear();
        ASSERT_EQ(undo(), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownBox> { AskUndo, Restored }));
        EXPECT_EQ(folder->files(), before);
    }
    EXPECT_GT(completed, 100);
}

// Between two button presses nothing holds the volume: it can be unmounted
// right after "実行", as a card or a stick is taken out.
TEST_P(RealFileSystem, VolumeCanBeUnmountedAfterAnExecution)
{
    load({ "IMG_0001.JPG" }, { { "IMG_0001.JPG", "img_0001.jpg" } });
    ASSERT_EQ(execute(), RunOutcome::Completed);
    EXPECT_EQ(folder->files(), (Files { { "img_0001.jpg", "IMG_0001.JPG" } }));
    folder.reset();
    EXPECT_EQ(volume->unmount(), 0) << "the volume is still busy";
}

INSTANTIATE_TEST_SUITE_P(Volumes, RealFileSystem,
    ::testing::Values(VolumeKind::Tmpfs, VolumeKind::Ext4, VolumeKind::ExFat),
    [](const ::testing::TestParamInfo<VolumeKind> &param) { return VolumeName(param.param); });

} // namespace
} // namespace velmaro::test
