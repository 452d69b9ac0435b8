#include "rename/renameplan.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/encoding.h"
#include "rename/execution.h"
#include "model/folderlisting.h"
#include "model/renamelist.h"
#include "support/cp932text.h"
#include "support/repeatablerandom.h"
#include "support/scripteddialogs.h"
#include "rename/systemdisk.h"
#include "support/tempfolder.h"
#include "testlist.h"
#include "rename/undojournal.h"

namespace velmaro::test {
namespace {

using P = RowProblem;

std::string Repeat(const std::string &piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

const std::string InvalidChars = "\\ ? / \" : < > * |　は\r\nファイル名には使用できません";
const std::string TooLong = "ファイル名が長すぎます";
const std::string Duplicated = "ファイル名が重複しています";

// One folder on disk and what the user did to its rows. Names are UTF-8 as
// on disk; new names are typed text (converted to code page 932) unless
// raw, where they are code page 932 bytes as they stand.
struct DiskCase {
    const char *label;
    std::vector<std::string> files; // a name beginning with "." is hidden
    std::vector<std::string> folders;
    std::vector<std::string> hiddenList; // the lines of the folder's ".hidden"
    std::map<std::string, std::string> newNames; // by file
    std::set<std::string> unchecked; // files whose rows are unchecked
    std::map<std::string, RowProblem> expected; // by file; the rest have none
    bool raw = false;
};

void PrintTo(const DiskCase &c, std::ostream *os)
{
    *os << c.label;
}

const std::string Kanji = "漢"; // 2 bytes in code page 932, 3 in UTF-8

const DiskCase DiskCases[] = {
    { "chain: the first row frees the name that the second takes", { "a", "b" }, {}, {},
        { { "a", "c" }, { "b", "a" } }, {}, {} },
    { "swap: the two rename as one", { "a", "b" }, {}, {}, { { "a", "b" }, { "b", "a" } }, {}, {} },
    { "a cycle of three", { "a", "b", "c" }, {}, {}, { { "a", "b" }, { "b", "c" }, { "c", "a" } },
        {}, {} },
    { "a shift: a later row frees the name first", { "a", "b" }, {}, {},
        { { "a", "b" }, { "b", "c" } }, {}, {} },
    { "a cycle next to a chain blocked by a sub-folder", { "a", "b", "p", "q" }, { "dir" }, {},
        { { "a", "b" }, { "b", "a" }, { "p", "q" }, { "q", "dir" } }, {},
        { { "p", P::Occupied }, { "q", P::Occupied } } },
    { "a row that fails frees nothing, down the chain", { "a", "b", "c", ".h" }, {}, {},
        { { "a", ".h" }, { "b", "a" }, { "c", "b" } }, {},
        { { "a", P::Occupied }, { "b", P::Occupied }, { "c", P::Occupied } } },
    { "an unchecked row keeps its file's name", { "a", "b" }, {}, {},
        { { "a", "c" }, { "b", "a" } }, { "a" }, { { "b", P::Occupied } } },
    { "a hidden file holds the name", { "a", ".secret" }, {}, {}, { { "a", ".secret" } }, {},
        { { "a", P::Occupied } } },
    { "a name listed in .hidden holds the name", { "a", "x" }, {}, { "x" }, { { "a", "x" } }, {},
        { { "a", P::Occupied } } },
    { "a sub-folder holds the name", { "a" }, { "dir" }, {}, { { "a", "dir" } }, {},
        { { "a", P::Occupied } } },
    { "the new name is the file's own name", { "a" }, {}, {}, { { "a", "a" } }, {}, {} },
    { "dot names stay in the folder", { "a", "b" }, {}, {}, { { "a", "." }, { "b", ".." } }, {},
        { { "a", P::NotBare }, { "b", P::NotBare } } },
    { "255 bytes of UTF-8 fit, 258 do not", { "a", "b" }, {}, {},
        { { "a", Repeat(Kanji, 85) }, { "b", Repeat(Kanji, 86) } }, {},
        { { "b", P::DiskNameTooLong } } },
    { "a character split by a byte position does not convert", { "a" }, {}, {},
        { { "a", "abc\x82" } }, {}, { { "a", P::NoDiskName } }, true },
    { "two spellings of one character make one name on disk", { "a", "b" }, {}, {},
        { { "a", "\x81\xE0" }, { "b", "\x87\x90" } }, {}, { { "b", P::Occupied } }, true },
    { "forbidden characters: the checked row is refused, the rest goes on", { "a", "b", "c", "d" },
        {}, {}, { { "a", "x:y" }, { "b", "p?q" }, { "c", "d" } }, { "b" },
        { { "a", P::ForbiddenChar }, { "c", P::Occupied } } },
    { "209 bytes are too long, checked or not", { "a", "b" }, {}, {},
        { { "a", Repeat("x", 209) }, { "b", Repeat("y", 209) } }, { "b" },
        { { "a", P::TooLong }, { "b", P::TooLong } } },
    { "a duplicate marks both rows; an unchecked row above takes no part", { "a", "b", "c", "d" },
        {}, {}, { { "a", "x" }, { "b", "y" }, { "c", "y" }, { "d", "x" } }, { "a" },
        { { "b", P::Duplicate }, { "c", P::Duplicate } } },
};

class PreviewDiskTest : public ::testing::TestWithParam<DiskCase> { };

// The preview's marks, then the real execution on the same folder: the rows
// that the checks unchecked and the rows whose rename failed are exactly the
// rows marked.
TEST_P(PreviewDiskTest, MarksTheRowsThatTheExecutionRefusesOrFails)
{
    const DiskCase &c = GetParam();
    TempFolder folder;
    for (const std::string &name : c.files)
        folder.create(name);
    for (const std::string &name : c.folders)
        std::filesystem::create_directory(folder.pathOf(name));
    if (!c.hiddenList.empty()) {
        std::ofstream hidden(folder.pathOf(".hidden"));
        for (const std::string &line : c.hiddenList)
            hidden << line << "\n";
    }

    RenameList list;
    FolderId listed;
    std::vector<std::string> unlisted;
    list.load(ListFolder(folder.path(), &listed, &unlisted));
    for (const auto &[file, newName] : c.newNames) {
        const int row = RowOf(list, file);
        ASSERT_NE(row, 0) << file;
        list.setCell(RenameList::ColNewName, row, c.raw ? newName : Cp(newName));
    }
    for (const std::string &file : c.unchecked)
        list.setCell(RenameList::ColCheck, RowOf(list, file), "0");

    RenamePlan preview;
    preview.setFolderNames(unlisted);
    preview.reset(list);
    const std::vector<std::string> marksBefore = Marks(list);
    std::map<std::string, RowProblem> marked;
    std::set<int> checkRows, diskRows;
    bool tooLong = false;
    bool duplicates = false;
    for (int r = 1; r < list.rowCount(); ++r) {
        const RowVerdict v = preview.verdict(r);
        if (v.problem == P::None)
            continue;
        marked[std::string(list.diskName(r))] = v.problem;
        tooLong = tooLong || v.problem == P::TooLong;
        duplicates = duplicates || v.problem == P::Duplicate;
        if (v.problem == P::ForbiddenChar || v.problem == P::TooLong) {
            if (marksBefore[static_cast<std::size_t>(r - 1)] == "1")
                checkRows.insert(r);
        } else if (v.problem != P::Duplicate) {
            diskRows.insert(r);
        }
    }
    EXPECT_EQ(marked, c.expected);

    // A refusal for forbidden characters unchecks their rows, so the next
    // "実行" goes on with the others, as the user would press it again.
    SystemDisk disk;
    ScriptedDialogs dialogs;
    UndoJournal journal;
    RunOutcome outcome = Execute(list, folder.path(), listed, disk, dialogs, journal);
    if (outcome == RunOutcome::Refused && dialogs.shown.back().text == InvalidChars)
        outcome = Execute(list, folder.path(), listed, disk, dialogs, journal);
    std::set<int> unchecked, failed;
    const std::vector<std::string> marksAfter = Marks(list);
    for (std::size_t i = 0; i < marksAfter.size(); ++i) {
        if (marksBefore[i] == "1" && marksAfter[i] == "0")
            unchecked.insert(static_cast<int>(i) + 1);
    }
    for (const ShownBox &box : dialogs.shown) {
        if (box.kind == MessageKind::Error)
            failed.insert(std::stoi(box.text) - 1);
    }
    EXPECT_EQ(unchecked, checkRows);
    EXPECT_EQ(tooLong, dialogs.shown.back().text == TooLong);
    EXPECT_EQ(duplicates, dialogs.shown.back().text == Duplicated);
    if (outcome == RunOutcome::Completed) {
        EXPECT_EQ(failed, diskRows);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewDiskTest, ::testing::ValuesIn(DiskCases),
    [](const ::testing::TestParamInfo<DiskCase> &param) {
        std::string name;
        for (const char *c = param.param.label; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

using Random = RepeatableRandom;

// A list of files without a folder behind it: every row a checked file.
RenameList Files(const std::vector<std::string> &names)
{
    RenameList list;
    std::vector<FileEntry> files;
    for (const std::string &name : names)
        files.push_back({ name, {} });
    list.load(std::move(files));
    return list;
}

std::vector<RowVerdict> Verdicts(const RenamePlan &preview, const RenameList &list)
{
    std::vector<RowVerdict> verdicts;
    for (int r = 1; r < list.rowCount(); ++r)
        verdicts.push_back(preview.verdict(r));
    return verdicts;
}

// The duplicate marks follow the rule of the duplicate check: a checked row
// clashes with every row below it of the same new name, checked or not; each
// mark names the other row by its line (data row + 1).
TEST(PreviewTest, DuplicatesNameTheRowTheyClashWith)
{
    struct Case {
        const char *label;
        std::vector<std::string> newNames;
        std::vector<std::string> checks;
        std::vector<RowVerdict> expected;
    };
    const RowVerdict ok {};
    const Case cases[] = {
        { "pair", { "x", "x" }, { "1", "1" }, { { P::Duplicate, 2 }, { P::Duplicate, 1 } } },
        { "three rows: each below names the first", { "x", "y", "x", "x" }, { "1", "1", "1", "1" },
            { { P::Duplicate, 3 }, ok, { P::Duplicate, 1 }, { P::Duplicate, 1 } } },
        { "unchecked below a checked row", { "x", "x" }, { "1", "0" },
            { { P::Duplicate, 2 }, { P::Duplicate, 1 } } },
        { "unchecked above a checked row", { "x", "x" }, { "0", "1" }, { ok, ok } },
        { "unchecked first, then a checked pair", { "x", "x", "x" }, { "0", "1", "1" },
            { ok, { P::Duplicate, 3 }, { P::Duplicate, 2 } } },
        { "case differs", { "x", "X" }, { "1", "1" }, { ok, ok } },
        { "empty new names never clash", { "", "" }, { "1", "1" }, { ok, ok } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.newNames.size(); ++i)
            names.push_back("f" + std::to_string(i));
        RenameList list = Files(names);
        for (std::size_t i = 0; i < c.newNames.size(); ++i) {
            list.setCell(RenameList::ColNewName, static_cast<int>(i) + 1, c.newNames[i]);
            list.setCell(RenameList::ColCheck, static_cast<int>(i) + 1, c.checks[i]);
        }
        RenamePlan preview;
        preview.reset(list);
        EXPECT_EQ(Verdicts(preview, list), c.expected);
    }
}

TEST(PreviewTest, ReasonsReadAsTheUserSeesThem)
{
    EXPECT_EQ(RowVerdictText({ P::Duplicate, 4 }, "IMG_0004.JPG"),
        "ファイル名が重複しています（IMG_0004.JPG と同じ）");
    EXPECT_EQ(RowVerdictText({ P::Occupied, 0 }), "同じ名前のファイルがフォルダにあります");
    EXPECT_EQ(
        RowVerdictText({ P::Occupied, 0, RowVerdict::Folder }), "同じ名前のフォルダがあります");
    EXPECT_EQ(RowVerdictText({ P::Occupied, 3, RowVerdict::StayingRow }, "b.txt"),
        "同じ名前のファイルがあります（b.txt の名前は変わりません）");
    EXPECT_EQ(RowVerdictText({ P::Occupied, 3, RowVerdict::MakingRow }, "New.txt"),
        "同じ名前になるファイルがあります（New.txt）");
    EXPECT_EQ(RowVerdictText({ P::DiskNameTooLong, 0 }), "UTF-8 で255バイトを超えます");
    EXPECT_EQ(RowVerdictText({}), "");
}

// Rows that the filter drops still hold their names on disk.
TEST(PreviewTest, FilteredRowsStillHoldTheirNames)
{
    RenameList list = Files({ "a", "b" });
    RenamePlan preview;
    preview.setFolderNames({});
    preview.reset(list);
    list.keepRows([](std::string_view name) { return name == "a"; });
    list.setCell(RenameList::ColNewName, 1, "b");
    preview.reset(list);
    EXPECT_EQ(preview.verdict(1).problem, P::Occupied);
}

// Many tool runs, each with names never seen before, forget none of the
// folder's names, the filtered rows' included; more runs than the table of
// new names counts generations before it wraps.
TEST(PreviewTest, ManyToolRunsKeepTheFolderNames)
{
    RenameList list = Files({ "a", "b", "c" });
    RenamePlan preview;
    preview.setFolderNames({ ".h" });
    preview.reset(list);
    list.keepRows([](std::string_view name) { return name != "c"; });
    preview.reset(list);
    for (int run = 0; run < 70000; ++run) {
        list.setCell(RenameList::ColNewName, 1, "n" + std::to_string(run));
        list.setCell(RenameList::ColNewName, 2, "m" + std::to_string(run));
        preview.update(list);
    }
    // Row 2's file stays once it has no new name.
    list.setCell(RenameList::ColNewName, 2, "");
    const std::string held[] = { ".h", "c", "b" };
    for (const std::string &name : held) {
        SCOPED_TRACE(name);
        list.setCell(RenameList::ColNewName, 1, name);
        preview.update(list);
        EXPECT_EQ(preview.verdict(1).problem, P::Occupied);
    }
}

// Edits one row at a time, as typing and check clicks do, over a small set
// of names so that chains, swaps, clashes and freed names come and go. After
// each edit the verdicts equal those of a fresh pass over the whole list, and
// every row whose verdict changed lies in the span that was returned.
TEST(PreviewTest, EditsOneRowAtATimeAgreeWithAFullPass)
{
    const std::vector<std::string> names = { "a", "b", "c", "d", "e", "f", "g", "h" };
    const std::vector<std::string> choices
        = { "", "a", "b", "c", "d", "x", "y", ".h", "dir", "\x81\xE0", "\x87\x90", "p:q", "." };
    RenameList list = Files(names);
    RenamePlan incremental;
    incremental.setFolderNames({ ".h", "dir" });
    incremental.reset(list);
    Random next(12345u);
    for (int step = 0; step < 3000; ++step) {
        const int row = static_cast<int>(next(static_cast<std::uint32_t>(names.size()))) + 1;
        if (next(4) == 0)
            list.setCell(RenameList::ColCheck, row, list.isChecked(row) ? "0" : "1");
        else
            list.setCell(RenameList::ColNewName, row,
                choices[next(static_cast<std::uint32_t>(choices.size()))]);
        const std::vector<RowVerdict> before = Verdicts(incremental, list);
        const RenamePlan::RowSpan span = incremental.rowChanged(list, row);
        RenamePlan full;
        full.setFolderNames({ ".h", "dir" });
        full.reset(list);
        const std::vector<RowVerdict> after = Verdicts(incremental, list);
        ASSERT_EQ(after, Verdicts(full, list)) << "step " << step << ", row " << row;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            if (after[i] != before[i]) {
                ASSERT_TRUE(r >= span.first && r <= span.last) << "step " << step << ", row " << r;
            }
        }
    }
}

// The filter drops rows and moves the rest up, again and again: each row
// still stands for its own file, and the dropped files still hold their
// names, as a fresh preview that is told of them finds.
TEST(PreviewTest, RowsMovedByTheFilterKeepTheirFiles)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("f" + std::to_string(i));
    RenameList list = Files(names);
    RenamePlan moved;
    moved.setFolderNames({ ".h" });
    moved.reset(list);
    Random next(99u);
    for (int round = 0; round < 40; ++round) {
        if (round % 4 == 0) {
            list = Files(names); // a reload after narrowing down
            moved.reset(list);
        }
        const std::uint32_t keepOneIn = next(200) + 1;
        list.keepRows([&](std::string_view) { return next(keepOneIn) == 0; });
        moved.reset(list);
        for (int k = 0; k < 20; ++k) {
            const int row
                = static_cast<int>(next(static_cast<std::uint32_t>(list.rowCount() - 1))) + 1;
            list.setCell(
                RenameList::ColNewName, row, names[next(static_cast<std::uint32_t>(names.size()))]);
        }
        moved.update(list);

        std::vector<std::string> unlisted = { ".h" };
        for (const std::string &name : names) {
            bool listed = false;
            for (int r = 1; r < list.rowCount(); ++r)
                listed = listed || list.diskName(r) == name;
            if (!listed)
                unlisted.push_back(name);
        }
        RenamePlan fresh;
        fresh.setFolderNames(unlisted);
        fresh.reset(list);
        ASSERT_EQ(Verdicts(moved, list), Verdicts(fresh, list)) << "round " << round;
    }
}

// A pass in slices, as the window runs it after a tool on a long list and
// after a load (whose mapping of the rows' files runs in slices too): no
// marks while it is unfinished, and once through, the marks of a single pass,
// also when a row was edited between two slices or a new pass, or a new
// reset, began before the last one was through.
TEST(PreviewTest, APassInSlicesAgreesWithAFullPass)
{
    const std::vector<std::string> names = { "a", "b", "c", "d", "e", "f", "g", "h", "i" };
    const std::vector<std::string> choices
        = { "", "a", "b", "c", "x", "y", ".h", "dir", "\x81\xE0", "\x87\x90" };
    RenameList list = Files(names);
    RenamePlan sliced;
    sliced.setFolderNames({ ".h", "dir" });
    sliced.reset(list);
    Random next(777u);
    const auto randomRow
        = [&] { return static_cast<int>(next(static_cast<std::uint32_t>(names.size()))) + 1; };
    const std::vector<RowVerdict> none(names.size());
    for (int run = 0; run < 500; ++run) {
        // A tool: many rows at once.
        for (int k = 0; k < 5; ++k)
            list.setCell(RenameList::ColNewName, randomRow(),
                choices[next(static_cast<std::uint32_t>(choices.size()))]);
        if (next(3) == 0)
            list.setCell(RenameList::ColCheck, randomRow(), next(2) ? "1" : "0");
        if (next(4) == 0)
            sliced.beginReset(list);
        else
            sliced.beginUpdate(list);
        while (!sliced.advance(list, static_cast<int>(next(3)) + 1)) {
            ASSERT_EQ(Verdicts(sliced, list), none) << "run " << run;
            const std::uint32_t what = next(8);
            if (what == 0) {
                const int row = randomRow();
                list.setCell(RenameList::ColNewName, row,
                    choices[next(static_cast<std::uint32_t>(choices.size()))]);
                const RenamePlan::RowSpan span = sliced.rowChanged(list, row);
                EXPECT_EQ(span.first, 1);
                EXPECT_EQ(span.last, list.rowCount() - 1);
            } else if (what == 1) {
                list.setCell(RenameList::ColNewName, randomRow(), "b");
                sliced.beginUpdate(list);
            } else if (what == 2) {
                sliced.beginReset(list);
            }
        }
        RenamePlan full;
        full.setFolderNames({ ".h", "dir" });
        full.reset(list);
        ASSERT_EQ(Verdicts(sliced, list), Verdicts(full, list)) << "run " << run;
    }
}

} // namespace
} // namespace velmaro::test
