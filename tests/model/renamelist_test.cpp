#include "model/renamelist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/cp932.h"

namespace velmaro {
namespace {

using Col = RenameList::Column;

// Leaves the disk name empty, so diskName gives the shown name for these files. Tests that need a
// different name on disk build their entries by hand.
std::vector<FileEntry> Files(std::initializer_list<std::string> names)
{
    std::vector<FileEntry> files;
    for (const std::string &name : names)
        files.push_back({ name, {} });
    return files;
}

// The five cells of a data row, for comparing a whole row at once.
std::vector<std::string> RowCells(const RenameList &list, int row)
{
    // The cells come in column order: check mark, shown name, new name, base, extension. They are
    // copied into strings of their own, so the result does not change with the list.
    std::vector<std::string> cells;
    for (int col = 0; col < RenameList::ColumnCount; ++col)
        cells.emplace_back(list.cell(col, row));
    return cells;
}

TEST(RenameListTest, NewListIsOneBlankUncheckedRow)
{
    // The blank row of a new list has an empty check mark. This differs from the blank row left by
    // loading no files, which is checked.
    const RenameList list;
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(RowCells(list, 1), (std::vector<std::string> { "", "", "", "", "" }));
    EXPECT_FALSE(list.isChecked(1));
}

TEST(RenameListTest, LoadWritesOneCheckedRowPerFileInOrder)
{
    RenameList list;
    // The names cover the edges of the split: only the last dot counts ("archive.tar" and ".gz"),
    // a name without a dot has no extension, a name that starts with its only dot is all
    // extension, and a lone lead byte at the end stays in the extension.
    list.load(Files({ "archive.tar.gz", "README", ".profile", "\x95\x5C\x8E\xA6.txt",
        "\x83\x5C\x83\x74\x83\x67.txt", "\xB1.txt", "abc.tx\x82" }));
    ASSERT_EQ(list.rowCount(), 8);
    using Cells = std::vector<std::string>;
    const Cells expected[] = {
        { "1", "archive.tar.gz", "", "archive.tar", ".gz" },
        { "1", "README", "", "README", "" },
        { "1", ".profile", "", "", ".profile" },
        { "1", "\x95\x5C\x8E\xA6.txt", "", "\x95\x5C\x8E\xA6", ".txt" },
        { "1", "\x83\x5C\x83\x74\x83\x67.txt", "", "\x83\x5C\x83\x74\x83\x67", ".txt" },
        { "1", "\xB1.txt", "", "\xB1", ".txt" },
        { "1", "abc.tx\x82", "", "abc", ".tx\x82" },
    };
    for (int row = 1; row < list.rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(RowCells(list, row), expected[row - 1]);
        EXPECT_TRUE(list.isChecked(row));
    }
}

TEST(RenameListTest, LoadReplacesEverythingOfThePreviousList)
{
    RenameList list;
    list.load(Files({ "a.txt", "b.txt", "c.txt" }));
    list.setCell(Col::ColNewName, 1, "x.txt");
    list.setCell(Col::ColCheck, 2, "0");
    list.load(Files({ "d.txt", "e.txt" }));
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(RowCells(list, 1), (std::vector<std::string> { "1", "d.txt", "", "d", ".txt" }));
    EXPECT_EQ(RowCells(list, 2), (std::vector<std::string> { "1", "e.txt", "", "e", ".txt" }));

    // A load of no files must also clear the rows of the load before it. What remains is one
    // checked row with no name, shown or on disk.
    list.load({});
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(RowCells(list, 1), (std::vector<std::string> { "1", "", "", "", "" }));
    EXPECT_TRUE(list.isChecked(1));
    EXPECT_EQ(list.diskName(1), "");
}

TEST(RenameListTest, CheckCellHoldsOneZeroOrEmpty)
{
    struct Case {
        const char *label;
        std::string written;
        std::string read;
    };
    // Only the exact texts "1" and "" are kept; anything else reads back as "0", even if it starts
    // with a "1". The last case gives its length, because a string built from the bare literal
    // would end at the NUL and be a plain "1".
    const Case cases[] = {
        { "one", "1", "1" },
        { "zero", "0", "0" },
        { "empty", "", "" },
        { "other letter", "x", "0" },
        { "two ones", "11", "0" },
        { "one and blank", "1 ", "0" },
        { "blank and one", " 1", "0" },
        { "full-width one", "\x82\x50", "0" },
        { "one and NUL", std::string("1\0", 2), "0" },
    };
    RenameList list;
    list.load(Files({ "a.txt" }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        list.setCell(Col::ColCheck, 1, c.written);
        EXPECT_EQ(list.cell(Col::ColCheck, 1), c.read);
        EXPECT_EQ(list.isChecked(1), c.read == "1");
    }
}

TEST(RenameListTest, OnlyCheckAndNewNameAreWritable)
{
    RenameList list;
    list.load(Files({ "a.txt" }));
    // Writes to the three columns that come from the file are dropped without a sign, so the base
    // and extension cannot drift away from the shown name.
    list.setCell(Col::ColName, 1, "b.txt");
    list.setCell(Col::ColBase, 1, "b");
    list.setCell(Col::ColExt, 1, ".doc");
    list.setCell(Col::ColNewName, 1, "\x83\x5C.txt");
    EXPECT_EQ(RowCells(list, 1),
        (std::vector<std::string> { "1", "a.txt", "\x83\x5C.txt", "a", ".txt" }));
}

TEST(RenameListTest, CellsOutsideTheDataRowsAreEmptyAndIgnored)
{
    RenameList list;
    list.load(Files({ "a.txt", "b.txt" }));
    // With two files the data rows are 1 and 2, so 0 and 3 are their nearest neighbours on either
    // side and -1 stands for negative rows. The row methods must ignore these rows too, not just
    // the cell access.
    for (const int row : { 0, 3, -1 }) {
        SCOPED_TRACE(row);
        for (int col = 0; col < RenameList::ColumnCount; ++col) {
            list.setCell(col, row, "1");
            EXPECT_EQ(list.cell(col, row), "");
        }
        list.setFile(row, { "x.txt", {} });
        list.clearRow(row);
        EXPECT_FALSE(list.isChecked(row));
        EXPECT_EQ(list.workingName(row), "");
        EXPECT_EQ(list.diskName(row), "");
    }
    for (const int col : { -1, RenameList::ColumnCount }) {
        SCOPED_TRACE(col);
        list.setCell(col, 1, "x");
        EXPECT_EQ(list.cell(col, 1), "");
    }
    EXPECT_EQ(list.rowCount(), 3);
    // Both rows are compared whole at the end, to show that none of the ignored writes landed in a
    // neighbouring row or column.
    EXPECT_EQ(RowCells(list, 1), (std::vector<std::string> { "1", "a.txt", "", "a", ".txt" }));
    EXPECT_EQ(RowCells(list, 2), (std::vector<std::string> { "1", "b.txt", "", "b", ".txt" }));
}

TEST(RenameListTest, WorkingNameIsNewNameUnlessEmpty)
{
    RenameList list;
    list.load(Files({ "a.txt" }));
    EXPECT_EQ(list.workingName(1), "a.txt");
    list.setCell(Col::ColNewName, 1, "b.doc");
    EXPECT_EQ(list.workingName(1), "b.doc");
    // A single blank counts as a new name. Only the empty text makes workingName fall back to the
    // shown name.
    list.setCell(Col::ColNewName, 1, " ");
    EXPECT_EQ(list.workingName(1), " ");
    list.setCell(Col::ColNewName, 1, "");
    EXPECT_EQ(list.workingName(1), "a.txt");
}

TEST(RenameListTest, SetRowCountDropsAndAppendsAtTheEnd)
{
    RenameList list;
    list.load(Files({ "a.txt", "b.txt", "c.txt" }));
    list.setCell(Col::ColNewName, 2, "x");

    // The count includes row 0: three files make a count of 4, so setting 3 drops c.txt and keeps
    // rows 1 and 2 with their edits. Row 3 then lies outside the list and reads as empty.
    list.setRowCount(3);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cell(Col::ColName, 1), "a.txt");
    EXPECT_EQ(list.cell(Col::ColNewName, 2), "x");
    EXPECT_EQ(list.cell(Col::ColName, 3), "");

    // Growing the list again adds blank rows 3 and 4. The dropped c.txt must not come back,
    // neither in the cells nor as a name on disk.
    list.setRowCount(5);
    ASSERT_EQ(list.rowCount(), 5);
    EXPECT_EQ(list.cell(Col::ColName, 2), "b.txt");
    for (int row = 3; row <= 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(RowCells(list, row), (std::vector<std::string> { "", "", "", "", "" }));
        EXPECT_EQ(list.diskName(row), "");
    }

    // A count below 2 is taken as 2, so the first data row survives with its contents, even for
    // zero or a negative count.
    for (const int count : { 1, 0, -5 }) {
        SCOPED_TRACE(count);
        list.setRowCount(count);
        EXPECT_EQ(list.rowCount(), 2);
        EXPECT_EQ(list.cell(Col::ColName, 1), "a.txt");
    }
}

TEST(RenameListTest, ClearRowEmptiesOneRowOnly)
{
    RenameList list;
    // Row 1 has a disk name of its own, so clearing the cells alone is not enough: diskName would
    // still give the emoji name for a row that shows nothing.
    list.load({ { "?.txt", "\xF0\x9F\x98\x80.txt" }, { "b.txt", {} } });
    list.setCell(Col::ColNewName, 1, "n.txt");
    list.setCell(Col::ColNewName, 2, "m.txt");
    list.clearRow(1);
    EXPECT_EQ(RowCells(list, 1), (std::vector<std::string> { "", "", "", "", "" }));
    EXPECT_EQ(list.diskName(1), "");
    EXPECT_FALSE(list.isChecked(1));
    EXPECT_EQ(RowCells(list, 2), (std::vector<std::string> { "1", "b.txt", "m.txt", "b", ".txt" }));
}

TEST(RenameListTest, SetFileWritesARowAsALoadDoes)
{
    RenameList list;
    list.setRowCount(3);
    // Puts an old new name and a cleared mark into the row first, so that setFile has to replace
    // both, as a load would, and not just write the name and its parts.
    list.setCell(Col::ColNewName, 2, "old new name");
    list.setCell(Col::ColCheck, 2, "0");
    list.setFile(2, { "archive.tar.gz", "archive.tar.gz" });
    EXPECT_EQ(RowCells(list, 2),
        (std::vector<std::string> { "1", "archive.tar.gz", "", "archive.tar", ".gz" }));
    EXPECT_EQ(list.diskName(2), "archive.tar.gz");
    EXPECT_EQ(RowCells(list, 1), (std::vector<std::string> { "", "", "", "", "" }));
}

TEST(RenameListTest, DiskNameKeepsTheExactBytes)
{
    const std::string emojiOnDisk = "\xF0\x9F\x98\x80.txt";
    const std::string hyoOnDisk = "\xE8\xA1\xA8.txt"; // 表.txt in UTF-8
    RenameList list;
    // Rows 2 and 3 show the same name but belong to different files, one named in UTF-8 and one in
    // Shift-JIS. Row 4 has no disk name of its own and falls back to the shown one.
    list.load({ { "?.txt", emojiOnDisk }, { "\x95\x5C.txt", hyoOnDisk },
        { "\x95\x5C.txt", "\x95\x5C.txt" }, { "plain.txt", {} } });
    EXPECT_EQ(list.cell(Col::ColName, 1), "?.txt");
    EXPECT_EQ(list.diskName(1), emojiOnDisk);
    EXPECT_EQ(list.diskName(2), hyoOnDisk);
    EXPECT_EQ(list.diskName(3), "\x95\x5C.txt");
    EXPECT_EQ(list.diskName(4), "plain.txt");
    // A new name changes what is shown, never the file it belongs to.
    list.setCell(Col::ColNewName, 1, "a.txt");
    EXPECT_EQ(list.diskName(1), emojiOnDisk);
}

TEST(RenameListTest, SetAllChecksKeepsNewNames)
{
    RenameList list;
    list.load(Files({ "a.txt", "b.txt" }));
    list.setCell(Col::ColNewName, 1, "x.txt");
    // Empties one mark first, to show that setAllChecks writes over an empty mark as well as over
    // a "1".
    list.setCell(Col::ColCheck, 2, "");
    list.setAllChecks("0");
    EXPECT_EQ(RowCells(list, 1), (std::vector<std::string> { "0", "a.txt", "x.txt", "a", ".txt" }));
    EXPECT_EQ(list.cell(Col::ColCheck, 2), "0");
    list.setAllChecks("1");
    EXPECT_TRUE(list.isChecked(1));
    EXPECT_TRUE(list.isChecked(2));
    EXPECT_EQ(list.cell(Col::ColNewName, 1), "x.txt");
}

// A load splits every name as the name rules do, ASCII or not: the last
// "." counts unless a "\\" or ":" follows it, and a 0x5C trail byte is no "\\".
TEST(RenameListTest, LoadSplitsNamesAsTheNameRulesDo)
{
    const std::vector<std::string> names = {
        "a.b.c",
        "noext",
        ".profile",
        "x.",
        "..",
        "dir\\file.txt",
        "file.txt\\x",
        "a.b:c",
        "a:b.c",
        "\x95\x5c.txt",
        "\x83\x5c",
        "\x83\x5c.\x83\x5c",
        "\x95\x5c\x5c.t",
        "\xb1\xb2.TXT",
        "name.\x82",
    };
    std::vector<FileEntry> files;
    for (const std::string &name : names)
        files.push_back({ name, {} });
    RenameList list;
    list.load(std::move(files));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(list.cell(Col::ColExt, row), ExtractFileExt(names[i]));
        EXPECT_EQ(list.cell(Col::ColBase, row).size(), BaseLength(names[i]));
    }
}

TEST(RenameListTest, VeryLongNameKeepsItsParts)
{
    // Far longer than any file system allows, to show that no length is
    // narrowed on the way.
    const std::string base(70000, 'a');
    RenameList list;
    list.load(Files({ base + ".txt" }));
    // A length held in 16 bits would wrap at 65536 and leave 70000 - 65536 = 4464 bytes of the
    // base.
    EXPECT_EQ(list.cell(Col::ColBase, 1), base);
    EXPECT_EQ(list.cell(Col::ColExt, 1), ".txt");
}

TEST(RenameListTest, HoldsFilesOnlyWhenEveryRowIsOneOfTheNames)
{
    // Rows a.txt, \x83\x41.txt (legacy, its own name on disk), b.txt shown
    // from its UTF-8 name.
    std::vector<FileEntry> files = Files({ "a.txt", "\x83\x41.txt" });
    files.push_back({ "\x83\x43.txt", "\xE3\x82\xA4.txt" });
    RenameList list;
    list.load(files);
    struct Case {
        const char *label;
        std::vector<std::string> names;
        bool holds;
    };
    const Case cases[] = {
        { "same names, other order", { "\xE3\x82\xA4.txt", "a.txt", "\x83\x41.txt" }, true },
        { "one added", { "a.txt", "\x83\x41.txt", "\xE3\x82\xA4.txt", "c.txt" }, false },
        { "one missing", { "a.txt", "\x83\x41.txt" }, false },
        { "one renamed", { "a.txt", "\x83\x41.txt", "c.txt" }, false },
        { "shown name instead of the name on disk", { "a.txt", "\x83\x41.txt", "\x83\x43.txt" },
            false },
        { "none", {}, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(list.holdsFiles(c.names), c.holds);
    }

    // A filtered list lacks files the folder still holds.
    RenameList filtered;
    filtered.load(files);
    filtered.keepRows([](std::string_view name) { return name != "a.txt"; });
    EXPECT_FALSE(filtered.holdsFiles({ "\xE3\x82\xA4.txt", "a.txt", "\x83\x41.txt" }));

    // The blank row of an empty list is no file.
    EXPECT_FALSE(RenameList().holdsFiles({ "" }));
    RenameList padded;
    padded.load(Files({ "a.txt" }));
    padded.setRowCount(3);
    EXPECT_FALSE(padded.holdsFiles({ "a.txt", "b.txt" }));
}

TEST(RenameListTest, ResetToLoadedGivesWhatALoadOfTheSameFilesGives)
{
    std::vector<FileEntry> files = Files({ "a.txt", "b", "\x83\x41.tar.gz" });
    files.push_back({ "\x83\x43.txt", "\xE3\x82\xA4.txt" });
    // The third value marks the shown name as inexact, since its question marks stand for
    // unreadable bytes. A reset has to keep that flag along with the disk name.
    files.push_back({ "??.txt", "\xFF\xFE.txt", false });
    RenameList loaded;
    loaded.load(files);

    RenameList edited;
    edited.load(files);
    edited.setCell(Col::ColNewName, 1, "x.txt");
    edited.setCell(Col::ColCheck, 2, "0");
    edited.setCell(Col::ColNewName, 4, "y.txt");
    edited.setAllChecks("0");
    // Gets no files passed in: it has to restore the marks and clear the new names from what the
    // list already holds. The rows are then compared with those of a list that was loaded and
    // never edited.
    edited.resetToLoaded();

    ASSERT_EQ(edited.rowCount(), loaded.rowCount());
    for (int row = 1; row < loaded.rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(RowCells(edited, row), RowCells(loaded, row));
        EXPECT_EQ(edited.diskName(row), loaded.diskName(row));
        EXPECT_EQ(edited.hasExactName(row), loaded.hasExactName(row));
    }
}

} // namespace
} // namespace velmaro
