#include "edits/searchfilter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/cp932text.h"
#include "edits/nametools.h"

using namespace velmaro;

namespace {

// The disk name is left empty here; the list then answers diskName with the name itself, as the
// keep-2 row further down shows.
RenameList MakeList(const std::vector<std::string> &names)
{
    std::vector<FileEntry> files;
    for (const std::string &name : names)
        files.push_back(FileEntry { name, {} });
    RenameList list;
    list.load(std::move(files));
    return list;
}

// Starts at row 1 because row 0 holds no file: a list of n files has a rowCount of n + 1. A list
// filtered down to nothing still has row 1, so the result is then one empty string and not an
// empty vector.
std::vector<std::string> Names(const RenameList &list)
{
    std::vector<std::string> names;
    for (int row = 1; row < list.rowCount(); ++row)
        names.emplace_back(list.cell(RenameList::ColName, row));
    return names;
}

// Option makers: they keep the table short, and a returned struct spares
// GCC 12 a false "may be used uninitialized" on nested braced strings.
FilterOptions Containing(std::string text)
{
    // The first flag chooses between keeping the rows that contain the text (true) and those that
    // do not (false); the second ignores case.
    return FilterOptions { std::move(text), true, false };
}

FilterOptions ContainingIgnoringCase(std::string text)
{
    return FilterOptions { std::move(text), true, true };
}

FilterOptions NotContaining(std::string text)
{
    return FilterOptions { std::move(text), false, false };
}

FilterOptions NotContainingIgnoringCase(std::string text)
{
    return FilterOptions { std::move(text), false, true };
}

TEST(SearchFilterTest, KeepsTheRowsThatPassInOrder)
{
    const std::vector<std::string> abc = { "xabcx.txt", "abd.txt", "ABC.doc", "cab.txt" };
    struct Case {
        const char *label;
        std::vector<std::string> names;
        FilterOptions options;
        std::vector<std::string> expected;
    };
    // An empty text counts as not contained in any name, so including by it leaves one blank row
    // and excluding by it keeps all four names. In CP932 da is 83 5F and the underscore is 5F, so
    // a plain byte search would keep da as well. In the same way so (83 5C) and hyo (95 5C) would
    // match the backslash and be dropped by the exclude case.
    const Case cases[] = {
        { "include ignoring case", abc, ContainingIgnoringCase("abc"), { "xabcx.txt", "ABC.doc" } },
        { "include with case", abc, Containing("abc"), { "xabcx.txt" } },
        { "exclude ignoring case", abc, NotContainingIgnoringCase("abc"),
            { "abd.txt", "cab.txt" } },
        { "upper-case text ignoring case", abc, ContainingIgnoringCase("ABC"),
            { "xabcx.txt", "ABC.doc" } },
        { "empty text includes nothing", abc, ContainingIgnoringCase(""), { "" } },
        { "empty text excludes nothing", abc, NotContainingIgnoringCase(""), abc },
        { "extension takes part", { "a.txt", "txtfile.doc", "b.doc" },
            ContainingIgnoringCase("txt"), { "a.txt", "txtfile.doc" } },
        { "full-width letters are not folded", { Cp(u8"ａｂｃ.txt"), "abc.txt" },
            ContainingIgnoringCase(Cp(u8"ＡＢＣ")), { "" } },
        { "trail byte of da is no underscore", { Cp(u8"ダ.txt"), "a_b.txt" },
            ContainingIgnoringCase("_"), { "a_b.txt" } },
        { "trail byte 5C of so is no backslash", { Cp(u8"ソ.txt"), Cp(u8"表.txt") },
            NotContaining("\\"), { Cp(u8"ソ.txt"), Cp(u8"表.txt") } },
        { "double-byte text", { Cp(u8"ソ.txt"), Cp(u8"表.txt") },
            ContainingIgnoringCase(Cp(u8"表")), { Cp(u8"表.txt") } },
        // Only single-byte letters fold: the trail byte 41 of a is never
        // folded to 61, so a does not find dzi.
        { "trail bytes are not folded", { Cp(u8"ア.txt"), Cp(u8"ヂ.txt") },
            ContainingIgnoringCase(Cp(u8"ヂ")), { Cp(u8"ヂ.txt") } },
        { "half-width katakana", { "\xB1.txt", Cp(u8"ア.txt") }, ContainingIgnoringCase("\xB1"),
            { "\xB1.txt" } },
        { "lead byte as last byte", { "ab\x83", "ab" }, Containing("\x83"), { "ab\x83" } },
        { "empty list stays one blank row", {}, NotContainingIgnoringCase("a"), { "" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        RenameList list = MakeList(c.names);
        FilterRows(list, c.options);
        EXPECT_EQ(Names(list), c.expected);
        EXPECT_EQ(list.rowCount(), static_cast<int>(c.expected.size()) + 1);
        // The blank row left by an empty result has to be checked as well, so it gets no exception
        // here.
        for (int row = 1; row < list.rowCount(); ++row)
            EXPECT_EQ(list.cell(RenameList::ColCheck, row), "1") << row;
    }
}

TEST(SearchFilterTest, RemainingRowsComeBackAsAfterALoad)
{
    RenameList list;
    list.load(
        { { "abc.txt", "abc-on-disk.txt" }, { "zzz.txt", {} }, { "abc2.doc", "abc2\xFF.doc" } });
    // The rows are edited first so that the expectations below can fail: a check of "0" or "" has
    // to come back as "1", and a typed new name as empty.
    list.setCell(RenameList::ColCheck, 1, "0");
    list.setCell(RenameList::ColNewName, 1, "new.txt");
    list.setCell(RenameList::ColNewName, 2, "abc.txt"); // new names play no part
    list.setCell(RenameList::ColCheck, 3, "");
    list.setCell(RenameList::ColNewName, 3, "other.doc");

    FilterRows(list, { "abc", true, true });

    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "abc.txt", "abc2.doc" }));
    EXPECT_EQ(list.diskName(1), "abc-on-disk.txt");
    EXPECT_EQ(list.diskName(2), "abc2\xFF.doc"); // moved up from row 3
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(list.cell(RenameList::ColCheck, row), "1");
        EXPECT_EQ(list.cell(RenameList::ColNewName, row), "");
    }
    EXPECT_EQ(list.cell(RenameList::ColBase, 1), "abc");
    EXPECT_EQ(list.cell(RenameList::ColExt, 1), ".txt");
    // Row 2 was zzz.txt before the filter, so .txt here would mean that the row kept the extension
    // of the file it replaced.
    EXPECT_EQ(list.cell(RenameList::ColExt, 2), ".doc");

    // The base and extension are the file's, so a delete that keeps the
    // extension works on the filtered rows as on loaded ones.
    DeleteText(list, { false, 1, 1, true });
    EXPECT_EQ(list.cell(RenameList::ColNewName, 1), "bc.txt");
}

// Rows move up by one or by several places, over dropped rows whose names
// are short or long; each takes its own file along, whatever the length of
// its names, and the list works on as after a load.
TEST(SearchFilterTest, MovedRowsTakeTheirFilesAlong)
{
    // At 45 bytes the name outgrows the in-object buffer of the common std::string
    // implementations, so rows with heap-held strings are moved as well as rows with short ones.
    const std::string longName = "keep-a-name-longer-than-any-short-buffer.jpeg";
    const std::string longDisk = longName + "\xFF-on-disk";
    RenameList list;
    // keep-1 could not be read whole: its "?" stands for the byte FF.
    list.load({ { "drop-1.txt", {} }, { "keep-1?.txt", "keep-1\xFF.txt", false },
        { "drop-a-name-longer-than-any-short-buffer.txt", "drop\xFF" }, { "drop-2", {} },
        { longName, longDisk }, { Cp(u8"keep-表.ソ"), {} }, { "drop-3.txt", {} },
        { "keep-2", {} } });
    // Without a typed name in each row, the empty ColNewName expected below would prove nothing
    // about the filter.
    for (int row = 1; row < list.rowCount(); ++row)
        list.setCell(RenameList::ColNewName, row, "typed-name-also-long-enough-to-need-a-buffer");
    list.setCell(RenameList::ColCheck, 5, "0");

    FilterRows(list, Containing("keep"));

    struct Expected {
        std::string name;
        std::string disk;
        std::string base;
        std::string ext;
        bool exact = true;
    };
    // Old rows 2, 5, 6 and 8 become rows 1 to 4, moving up by 1, 3, 3 and 4 places. The 5 taken
    // off longName is the length of ".jpeg"; keep-2 has no dot, so its whole name is the base.
    const Expected expected[] = {
        { "keep-1?.txt", "keep-1\xFF.txt", "keep-1?", ".txt", false },
        { longName, longDisk, longName.substr(0, longName.size() - 5), ".jpeg" },
        { Cp(u8"keep-表.ソ"), Cp(u8"keep-表.ソ"), Cp(u8"keep-表"), Cp(u8".ソ") },
        { "keep-2", "keep-2", "keep-2", "" },
    };
    ASSERT_EQ(list.rowCount(), 5);
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        const Expected &e = expected[row - 1];
        EXPECT_EQ(list.cell(RenameList::ColName, row), e.name);
        EXPECT_EQ(list.diskName(row), e.disk);
        EXPECT_EQ(list.cell(RenameList::ColBase, row), e.base);
        EXPECT_EQ(list.cell(RenameList::ColExt, row), e.ext);
        EXPECT_EQ(list.cell(RenameList::ColCheck, row), "1");
        EXPECT_EQ(list.cell(RenameList::ColNewName, row), "");
        EXPECT_EQ(list.hasExactName(row), e.exact);
    }
    InsertOptions insert;
    insert.beforeExtension = true;
    insert.text = "_x";
    EXPECT_EQ(InsertText(list, insert), EditStatus::Done);
    // This comes out right only if base and extension moved together with the name: "_x" goes
    // between the two.
    EXPECT_EQ(
        list.cell(RenameList::ColNewName, 2), longName.substr(0, longName.size() - 5) + "_x.jpeg");
    // Filters a list that was already compacted once. Only keep-2 contains a 2 and it is the last
    // row, so the others stay in place and row 2 must still have its long disk name.
    FilterRows(list, NotContaining("2"));
    EXPECT_EQ(
        Names(list), (std::vector<std::string> { "keep-1?.txt", longName, Cp(u8"keep-表.ソ") }));
    EXPECT_EQ(list.diskName(2), longDisk);
}

TEST(SearchFilterTest, NothingLeftGivesOneBlankCheckedRow)
{
    RenameList list = MakeList({ "a.txt", "b.txt" });
    list.setCell(RenameList::ColNewName, 1, "x");
    FilterRows(list, { "zzz", true, true });
    ASSERT_EQ(list.rowCount(), 2);
    // Row 1 was a.txt with "x" typed as its new name; neither may show through in the blank row.
    for (int col = 0; col < RenameList::ColumnCount; ++col) {
        if (col != RenameList::ColCheck) {
            EXPECT_EQ(list.cell(col, 1), "") << col;
        }
    }
    EXPECT_EQ(list.cell(RenameList::ColCheck, 1), "1");
    EXPECT_EQ(list.diskName(1), "");
}

} // namespace
