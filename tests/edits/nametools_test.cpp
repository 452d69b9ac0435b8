#include "edits/nametools.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/cp932text.h"
#include "model/namerules.h"

using namespace velmaro;

namespace {

// One row of a rename list as a test sets it up: the file name and, when not
// empty, a new name typed or computed before.
struct RowSetup {
    // The file name as the list shows it; its extension is what the tools put back when they keep
    // the extension.
    std::string name;
    // When set, this is the working name, and the tools start from it instead of the file name.
    std::string newName;
};

// Builds a loaded list whose data row i + 1 holds rows[i]. Loading leaves the rows checked, so a
// tool acts on them unless a test changes the check cell.
RenameList MakeList(const std::vector<RowSetup> &rows)
{
    std::vector<FileEntry> files;
    for (const RowSetup &row : rows)
        files.push_back(FileEntry { row.name, {} });
    RenameList list;
    list.load(std::move(files));
    // Row 0 is the header. New names are set after load(), which takes only the files.
    for (std::size_t i = 0; i < rows.size(); ++i)
        list.setCell(RenameList::ColNewName, static_cast<int>(i) + 1, rows[i].newName);
    return list;
}

// Option makers: they keep the tables short, and a returned struct spares
// GCC 12 a false "may be used uninitialized" on nested braced strings.
InsertOptions At(int position, std::string text)
{
    // The position counts bytes from 1, and the text goes in front of the byte at that position.
    return InsertOptions { false, position, std::move(text) };
}

InsertOptions BeforeExtension(std::string text)
{
    // The position has no effect when the text goes before the extension; the 1 only fills the
    // field.
    return InsertOptions { true, 1, std::move(text) };
}

SwapOptions KeepingExtension(std::string delimiter)
{
    // With true the extension takes no part in the swap and is put back at the end.
    return SwapOptions { std::move(delimiter), true };
}

SwapOptions WithExtension(std::string delimiter)
{
    // With false the whole name is split, so the extension moves along with the part it ends.
    return SwapOptions { std::move(delimiter), false };
}

// The tool's result for one checked row: its new-name cell after the tool.
std::string NewNameAfter(const RowSetup &row, const std::function<void(RenameList &)> &tool)
{
    RenameList list = MakeList({ row });
    tool(list);
    // Returns a string of its own, because the list the cell belongs to ends with this function.
    return std::string(list.cell(RenameList::ColNewName, 1));
}

TEST(NameToolsTest, InsertText)
{
    struct Case {
        const char *label;
        RowSetup row;
        InsertOptions options;
        std::string expected;
    };
    // Positions outside the name are drawn to its ends. "abc.txt" has seven bytes: 0 and 1 insert
    // in front, 7 inserts before the last "t", and 8 and 20 append. A position is not moved to a
    // character boundary either, so position 2 in あい separates 82 from A0. Finding the extension
    // does respect characters.
    const Case cases[] = {
        { "position 0 goes in front", { "abc.txt", "" }, At(0, "x"), "xabc.txt" },
        { "position 1 goes in front", { "abc.txt", "" }, At(1, "x"), "xabc.txt" },
        { "position past the end goes behind the extension", { "abc.txt", "" }, At(20, "x"),
            "abc.txtx" },
        { "position one past the end", { "abc.txt", "" }, At(8, "x"), "abc.txtx" },
        { "position of the last byte", { "abc.txt", "" }, At(7, "x"), "abc.txxt" },
        { "before the extension", { "abc.txt", "" }, BeforeExtension("_1"), "abc_1.txt" },
        { "before the extension without one", { "README", "" }, BeforeExtension("_1"), "README_1" },
        { "before the last extension", { "a.tar.gz", "" }, BeforeExtension("_1"), "a.tar_1.gz" },
        { "before an all-extension name", { ".profile", "" }, BeforeExtension("_1"), "_1.profile" },
        { "before the extension of the working name", { "a.txt", "b.doc" }, BeforeExtension("_1"),
            "b_1.doc" },
        { "empty text copies the working name", { "abc.txt", "" }, At(1, ""), "abc.txt" },
        { "after a double-byte character", { Cp(u8"あい.txt"), "" }, At(3, "x"),
            Cp(u8"あxい.txt") },
        { "inside a double-byte character", { Cp(u8"あい.txt"), "" }, At(2, "x"),
            "\x82x\xA0\x82\xA2.txt" },
        { "extension after hyo with trail byte 5C", { Cp(u8"a.表"), "" }, BeforeExtension("_1"),
            Cp(u8"a_1.表") },
        { "before the extension after so", { Cp(u8"ソ.txt"), "" }, BeforeExtension("_1"),
            Cp(u8"ソ_1.txt") },
        { "text holding so with trail byte 5C is valid", { "a.txt", "" },
            BeforeExtension(Cp(u8"ソ")), Cp(u8"aソ.txt") },
        { "half-width katakana", { "\xB1\xB2.txt", "" }, At(2, "x"), "\xB1x\xB2.txt" },
        { "lead byte as last byte, before extension", { "ab\x83", "" }, BeforeExtension("_"),
            "ab\x83_" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NewNameAfter(c.row,
                      [&](RenameList &list) {
                          // The status is checked inside the lambda, because NewNameAfter() takes
                          // tools that return nothing.
                          EXPECT_EQ(InsertText(list, c.options), EditStatus::Done);
                      }),
            c.expected);
    }
}

TEST(NameToolsTest, DeleteText)
{
    struct Case {
        const char *label;
        RowSetup row;
        // In order: whether to count from the back, the first byte to delete counted from 1, how
        // many bytes, and whether the extension is kept out.
        DeleteOptions options;
        std::string expected;
    };
    // The two directions treat a count that is too large differently. Forward it stops at the end,
    // so "abcdef" from 2 with 99 leaves "a"; from the back it deletes nothing, so "ab" with 5
    // stays "ab". When nothing is deleted the cell is still written, with the working name, as for
    // start 0. With the extension kept, the base comes from the working name but the extension
    // from the file, so "b.doc" over "a.txt" gives "b.txt".
    const Case cases[] = {
        { "forward keeping the extension", { "abc.txt", "" }, { false, 1, 1, true }, "bc.txt" },
        { "from the back keeping the extension", { "abcd.txt", "" }, { true, 1, 2, true },
            "ab.txt" },
        { "from the back with the extension", { "abcd.txt", "" }, { true, 1, 2, false }, "abcd.t" },
        { "from the back, count too large", { "ab.txt", "" }, { true, 1, 5, true }, "ab.txt" },
        { "from the back, count equal to the base", { "ab.txt", "" }, { true, 1, 2, true },
            ".txt" },
        { "from the back, count equal to the name", { "ab.txt", "" }, { true, 1, 6, false }, "" },
        { "from the back ignores the start", { "abcd.txt", "" }, { true, 0, 1, true }, "abc.txt" },
        { "start 0", { "abc.txt", "" }, { false, 0, 1, true }, "abc.txt" },
        { "start past the end", { "abc.txt", "" }, { false, 4, 1, true }, "abc.txt" },
        { "count 0", { "abc.txt", "" }, { false, 1, 0, true }, "abc.txt" },
        { "count past the end", { "abcdef.txt", "" }, { false, 2, 99, true }, "a.txt" },
        { "working name's extension replaced by the file's", { "a.txt", "b.doc" },
            { false, 1, 0, true }, "b.txt" },
        { "no extension", { "README", "" }, { false, 1, 2, true }, "ADME" },
        { "all-extension name", { ".profile", "" }, { false, 1, 1, true }, ".profile" },
        { "all-extension name with the extension", { ".profile", "" }, { false, 1, 1, false },
            "profile" },
        { "second byte of so", { Cp(u8"ソa.txt"), "" }, { false, 2, 1, true },
            "\x83"
            "a.txt" },
        { "last byte of hyo from the back", { Cp(u8"a表.txt"), "" }, { true, 1, 1, true },
            "a\x95.txt" },
        { "half-width katakana", { "\xB1\xB2\xB3.txt", "" }, { false, 2, 1, true },
            "\xB1\xB3.txt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NewNameAfter(c.row, [&](RenameList &list) { DeleteText(list, c.options); }),
            c.expected);
    }
}

// The text is split at the first delimiter and the two parts change places around it, so "a-b-c"
// becomes "b-c-a" with the second "-" left where it stands in its part.
TEST(NameToolsTest, SwapAroundDelimiter)
{
    struct Case {
        const char *label;
        RowSetup row;
        SwapOptions options;
        std::string expected;
    };
    // The cell is written even when there is nothing to swap, so an empty delimiter still puts the
    // file's extension on the working name. The delimiter must match at the start of a character:
    // ダ is 83 5F, and its 5F is not the underscore that follows it.
    const Case cases[] = {
        { "keeping the extension", { "abc-def.txt", "" }, KeepingExtension("-"), "def-abc.txt" },
        { "with the extension", { "abc-def.txt", "" }, WithExtension("-"), "def.txt-abc" },
        { "twice", { "a-b-c.txt", "" }, KeepingExtension("-"), "b-c-a.txt" },
        { "delimiter first", { "-abc.txt", "" }, KeepingExtension("-"), "abc-.txt" },
        { "delimiter last", { "abc-.txt", "" }, KeepingExtension("-"), "-abc.txt" },
        { "several characters", { Cp(u8"山田--太郎.txt"), "" }, KeepingExtension("--"),
            Cp(u8"太郎--山田.txt") },
        { "empty delimiter replaces the extension", { "a.txt", "b.doc" }, KeepingExtension(""),
            "b.txt" },
        { "delimiter not found", { "abc.txt", "" }, KeepingExtension("_"), "abc.txt" },
        { "delimiter only in the kept extension", { "abc.t-x", "" }, KeepingExtension("-"),
            "abc.t-x" },
        { "trail byte of da is no underscore", { Cp(u8"ダ_x.txt"), "" }, KeepingExtension("_"),
            Cp(u8"x_ダ.txt") },
        { "trail byte 5C of so is no backslash", { Cp(u8"ソ\\x"), "" }, WithExtension("\\"),
            Cp(u8"x\\ソ") },
        { "half-width katakana", { "\xB1-\xB2.txt", "" }, KeepingExtension("-"), "\xB2-\xB1.txt" },
        { "lead byte as last byte", { "a-\x83", "" }, KeepingExtension("-"), "\x83-a" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(
            NewNameAfter(c.row, [&](RenameList &list) { SwapAroundDelimiter(list, c.options); }),
            c.expected);
    }
}

// Works on the whole working name, extension included, and has no option to protect it.
TEST(NameToolsTest, ReplaceText)
{
    struct Case {
        const char *label;
        RowSetup row;
        ReplaceOptions options;
        std::string expected;
    };
    // The search goes on behind the text just written. "a" replaced by "aa" in "ab" therefore
    // gives "aab" and ends, and in "aaa" the first two letters are used up, which leaves "ba".
    // Only the new text must be free of forbidden characters; the text to find may hold them, so
    // that a ":" from an earlier step can be replaced.
    const Case cases[] = {
        { "all", { "banana.txt", "" }, { "a", "b", true }, "bbnbnb.txt" },
        { "first only", { "banana.txt", "" }, { "a", "b", false }, "bbnana.txt" },
        { "case-sensitive", { "banana.txt", "" }, { "A", "b", true }, "banana.txt" },
        { "by nothing", { "banana.txt", "" }, { "an", "", true }, "ba.txt" },
        { "not searched again", { "ab.txt", "" }, { "a", "aa", true }, "aab.txt" },
        { "no overlap", { "aaa.txt", "" }, { "aa", "b", true }, "ba.txt" },
        { "extension not protected", { "txt.txt", "" }, { "txt", "doc", true }, "doc.doc" },
        { "empty text to find copies the working name", { "a.txt", "b.doc" }, { "", "x", true },
            "b.doc" },
        { "whole name by nothing empties the new name", { "abc.txt", "" }, { "abc.txt", "", true },
            "" },
        { "old text may hold a forbidden character", { "a.txt", "a:b.txt" }, { ":", "_", true },
            "a_b.txt" },
        { "trail byte 41 of a is no capital A", { Cp(u8"アA.txt"), "" }, { "A", "b", true },
            Cp(u8"アb.txt") },
        { "new text holding hyo with trail byte 5C is valid", { "a.txt", "" },
            { "a", Cp(u8"表"), true }, Cp(u8"表.txt") },
        { "half-width katakana", { "\xB1\xB1.txt", "" }, { "\xB1", "x", false }, "x\xB1.txt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NewNameAfter(c.row,
                      [&](RenameList &list) {
                          EXPECT_EQ(ReplaceText(list, c.options), EditStatus::Done);
                      }),
            c.expected);
    }
}

TEST(NameToolsTest, ConvertWidth)
{
    const std::string a127(127, 'a');
    const std::string fullA127 = velmaro::ToFullWidth(a127);
    const std::string full200 = velmaro::ToFullWidth(std::string(200, 'b'));
    using enum WidthDirection;
    struct Case {
        const char *label;
        RowSetup row;
        WidthOptions options;
        std::string expected;
    };
    const Case cases[] = {
        { "to half keeping the extension", { Cp(u8"ＡＢＣ１２３.txt"), "" }, { ToHalfWidth, true },
            "ABC123.txt" },
        { "to full keeping the extension", { "abc 1.txt", "" }, { ToFullWidth, true },
            Cp(u8"ａｂｃ　１.txt") },
        { "to full with the extension", { "abc 1.txt", "" }, { ToFullWidth, false },
            Cp(u8"ａｂｃ　１．ｔｘｔ") },
        { "katakana halve, kanji and hiragana stay", { Cp(u8"日本語のファイル.txt"), "" },
            { ToHalfWidth, true }, Cp(u8"日本語の") + "\xCC\xA7\xB2\xD9.txt" },
        { "full-width colon becomes a forbidden colon", { Cp(u8"a：b.txt"), "" },
            { ToHalfWidth, true }, "a:b.txt" },
        { "working name's extension replaced by the file's", { "a.txt", "b.doc" },
            { ToHalfWidth, true }, "b.txt" },
        { "all-extension name", { ".profile", "" }, { ToFullWidth, true }, ".profile" },
        { "voiced kana joins", { "\xB6\xDE.txt", "" }, { ToFullWidth, true }, Cp(u8"ガ.txt") },
        { "so with trail byte 5C", { Cp(u8"ソ.txt"), "" }, { ToHalfWidth, true }, "\xBF.txt" },
        { "255 converted bytes are written", { a127 + "\xDE.txt", "" }, { ToFullWidth, true },
            fullA127 + "\xDE.txt" },
        { "256 converted bytes leave the row", { "f.txt", a127 + "a.txt" }, { ToFullWidth, true },
            a127 + "a.txt" },
        { "256 bytes with the extension leave the row", { a127 + ".txt", "" },
            { ToFullWidth, false }, "" },
        { "a long name that halves fits", { full200 + ".txt", "" }, { ToHalfWidth, true },
            std::string(200, 'b') + ".txt" },
        { "ends at a zero byte, the file's extension follows",
            { "a.txt", std::string("b\0c.doc", 7) }, { ToFullWidth, true }, Cp(u8"ｂ") + ".txt" },
        { "ends at a zero byte, extension included", { "a.txt", std::string("b\0c.doc", 7) },
            { ToHalfWidth, false }, "b" },
        { "ends at a zero byte inside a word", { "a.txt", std::string("abcdefghij\0klm.doc", 18) },
            { ToFullWidth, true }, Cp(u8"ａｂｃｄｅｆｇｈｉｊ.txt") },
        { "a zero byte inside 257 converted bytes leaves the row",
            { "f.txt", std::string(1, '\0') + a127 + "a.txt" }, { ToFullWidth, true },
            std::string(1, '\0') + a127 + "a.txt" },
        { "a character from the user-defined area stays", { Cp(u8"𠮷野家_1.txt"), "" },
            { ToFullWidth, true }, Cp(u8"𠮷野家＿１.txt") },
        // Names written on a Mac hold combining sound marks (U+3099, U+309A),
        // which the list holds as codes of the user-defined area; they count
        // as ﾞ and ﾟ do.
        { "decomposed ga joins to full", { Cp(u8"か\u3099.txt"), "" }, { ToFullWidth, true },
            Cp(u8"が.txt") },
        { "decomposed pa joins to full", { Cp(u8"は\u309A.txt"), "" }, { ToFullWidth, true },
            Cp(u8"ぱ.txt") },
        { "decomposed vu joins to full", { Cp(u8"ウ\u3099.txt"), "" }, { ToFullWidth, true },
            Cp(u8"ヴ.txt") },
        { "half-width ka and a combining mark join into ga", { Cp(u8"ｶ\u3099.txt"), "" },
            { ToFullWidth, true }, Cp(u8"ガ.txt") },
        { "half-width ha and a combining mark join into pa", { Cp(u8"ﾊ\u309A.txt"), "" },
            { ToFullWidth, true }, Cp(u8"パ.txt") },
        { "decomposed names join inside a longer name", { Cp(u8"ト\u3099ライフ\u3099.txt"), "" },
            { ToFullWidth, true }, Cp(u8"ドライブ.txt") },
        { "wa and a combining mark: joined form not in the code page", { Cp(u8"ワ\u3099.txt"), "" },
            { ToFullWidth, true }, Cp(u8"ワ\u3099.txt") },
        { "hiragana u and a combining mark: joined form not in the code page",
            { Cp(u8"う\u3099.txt"), "" }, { ToFullWidth, true }, Cp(u8"う\u3099.txt") },
        { "a with a combining mark: no kana to join", { Cp(u8"ア\u309A.txt"), "" },
            { ToFullWidth, true }, Cp(u8"ア\u309A.txt") },
        { "combining mark after a letter stays", { Cp(u8"a\u3099.txt"), "" }, { ToFullWidth, true },
            Cp(u8"ａ\u3099.txt") },
        { "combining mark first stays", { Cp(u8"\u3099か.txt"), "" }, { ToFullWidth, true },
            Cp(u8"\u3099か.txt") },
        { "second combining mark stays", { Cp(u8"か\u3099\u3099.txt"), "" }, { ToFullWidth, true },
            Cp(u8"が\u3099.txt") },
        { "combining mark in the extension left out", { Cp(u8"か.か\u3099"), "" },
            { ToFullWidth, true }, Cp(u8"か.か\u3099") },
        { "combining mark in the extension converted", { Cp(u8"か.か\u3099"), "" },
            { ToFullWidth, false }, Cp(u8"か．が") },
        { "decomposed ga splits to half", { Cp(u8"カ\u3099.txt"), "" }, { ToHalfWidth, true },
            Cp(u8"ｶﾞ.txt") },
        { "decomposed pa splits to half", { Cp(u8"ハ\u309A.txt"), "" }, { ToHalfWidth, true },
            Cp(u8"ﾊﾟ.txt") },
        { "half-width ka keeps its kana and takes a half-width mark", { Cp(u8"ｶ\u3099.txt"), "" },
            { ToHalfWidth, true }, Cp(u8"ｶﾞ.txt") },
        { "hiragana stays and its mark halves", { Cp(u8"か\u3099.txt"), "" }, { ToHalfWidth, true },
            Cp(u8"かﾞ.txt") },
        { "wa and a combining mark halve", { Cp(u8"ワ\u3099.txt"), "" }, { ToHalfWidth, true },
            Cp(u8"ﾜﾞ.txt") },
        { "composed and decomposed ga alike to half", { Cp(u8"ガカ\u3099.txt"), "" },
            { ToHalfWidth, true }, Cp(u8"ｶﾞｶﾞ.txt") },
        { "combining mark after a letter stays to half", { Cp(u8"Ａ\u3099.txt"), "" },
            { ToHalfWidth, true }, Cp(u8"A\u3099.txt") },
        { "combining mark after a kanji stays to half", { Cp(u8"漢\u309A.txt"), "" },
            { ToHalfWidth, true }, Cp(u8"漢\u309A.txt") },
        // ICU's own table exchanges these three control codes.
        { "control codes 1A 1C 7F keep their bytes to half",
            { Cp(u8"ア") + "\x1A\x1C\x7F" + Cp(u8"Ａ.txt"), "" }, { ToHalfWidth, true },
            std::string("\xB1\x1A\x1C\x7F") + "A.txt" },
        { "control codes 1A 1C 7F keep their bytes to full",
            { std::string("\xB1\x1A\x1C\x7F") + "a.txt", "" }, { ToFullWidth, false },
            Cp(u8"ア") + "\x1A\x1C\x7F" + Cp(u8"ａ．ｔｘｔ") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NewNameAfter(c.row, [&](RenameList &list) { ConvertWidth(list, c.options); }),
            c.expected);
    }
}

TEST(NameToolsTest, ConvertCase)
{
    using enum CaseDirection;
    struct Case {
        const char *label;
        RowSetup row;
        CaseDirection direction;
        std::string expected;
    };
    const Case cases[] = {
        { "to lower, extension included", { "Photo.JPG", "" }, ToLower, "photo.jpg" },
        { "to upper, extension included", { "Photo.JPG", "" }, ToUpper, "PHOTO.JPG" },
        { "kanji and full-width digit keep their bytes", { Cp(u8"写真１.txt"), "" }, ToUpper,
            Cp(u8"写真１.TXT") },
        { "a keeps its trail byte 41", { Cp(u8"アA.txt"), "" }, ToLower, Cp(u8"アa.txt") },
        { "working name", { "a.txt", "B.Doc" }, ToLower, "b.doc" },
        { "accented letter from the user-defined area stays", { Cp(u8"café.txt"), "" }, ToUpper,
            Cp(u8"CAFé.TXT") },
        { "control codes 1A 1C 7F keep their bytes", { "a\x1A\x1C\x7F" + Cp(u8"α.txt"), "" },
            ToUpper, "A\x1A\x1C\x7F" + Cp(u8"Α.TXT") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NewNameAfter(c.row, [&](RenameList &list) { ConvertCase(list, c.direction); }),
            c.expected);
    }
}

// The tools, each with options that change "abc-def.txt", for the rules they
// all share.
struct Tool {
    const char *label;
    std::function<void(RenameList &)> apply;
};

// From "abc-def.txt" these make, among others, "xabc-def.txt", "bc-def.txt", "def-abc.txt" and
// "bbc-def.txt". A tool added here must change that name too, because the next test expects a new
// name that differs from it.
std::vector<Tool> AllTools()
{
    return {
        { "insert",
            [](RenameList &l) {
                (void)InsertText(l, { false, 1, "x" });
            } },
        { "delete",
            [](RenameList &l) {
                DeleteText(l, { false, 1, 1, true });
            } },
        { "swap",
            [](RenameList &l) {
                SwapAroundDelimiter(l, { "-", true });
            } },
        { "replace",
            [](RenameList &l) {
                (void)ReplaceText(l, { "a", "b", true });
            } },
        { "width",
            [](RenameList &l) {
                ConvertWidth(l, { WidthDirection::ToFullWidth, true });
            } },
        { "case", [](RenameList &l) { ConvertCase(l, CaseDirection::ToUpper); } },
    };
}

// Sets up two checked rows and two that are not, applies the tool once and looks at the other
// cells as well as the new name.
TEST(NameToolsTest, ToolsWriteOnlyTheNewNameOfCheckedRows)
{
    for (const Tool &tool : AllTools()) {
        SCOPED_TRACE(tool.label);
        // The second file has a name on disk that differs from the one shown, so that a tool
        // touching the disk name would be noticed.
        std::vector<FileEntry> files = { { "abc-def.txt", {} },
            { "abc-def.txt", "abc-def.txt\xFF" }, { "abc-def.txt", {} }, { "abc-def.txt", {} } };
        RenameList list;
        list.load(files);
        list.setCell(RenameList::ColCheck, 3, "0");
        // An empty check cell counts as not checked, just like "0".
        list.setCell(RenameList::ColCheck, 4, "");
        // A skipped row must keep what the user typed, not only stay empty.
        list.setCell(RenameList::ColNewName, 4, "typed.txt");
        tool.apply(list);

        // The header and four files: no tool adds or drops a row.
        EXPECT_EQ(list.rowCount(), 5);
        for (int row = 1; row <= 2; ++row) {
            EXPECT_EQ(list.cell(RenameList::ColCheck, row), "1");
            EXPECT_NE(list.cell(RenameList::ColNewName, row), "") << row;
            // The working name copied unchanged would not show that the tool did its work.
            EXPECT_NE(list.cell(RenameList::ColNewName, row), "abc-def.txt") << row;
            EXPECT_EQ(list.cell(RenameList::ColName, row), "abc-def.txt");
            EXPECT_EQ(list.cell(RenameList::ColExt, row), ".txt");
        }
        EXPECT_EQ(list.diskName(2), "abc-def.txt\xFF");
        EXPECT_EQ(list.cell(RenameList::ColCheck, 3), "0");
        EXPECT_EQ(list.cell(RenameList::ColNewName, 3), "");
        EXPECT_EQ(list.cell(RenameList::ColCheck, 4), "");
        EXPECT_EQ(list.cell(RenameList::ColNewName, 4), "typed.txt");
    }
}

// A row whose file name shows "?" for what could not be read gets no new
// name from any tool: the "?" would be written as something else ("？" from
// the width tool). The user may still type a new name for it.
TEST(NameToolsTest, NoToolWritesANewNameForAnInexactName)
{
    for (const Tool &tool : AllTools()) {
        SCOPED_TRACE(tool.label);
        RenameList list;
        list.load({ { "abc-def.txt", {} },
            { "?abc-def.txt",
                "\xFF"
                "abc-def.txt",
                false },
            { "?abc-def.txt",
                "\xFF"
                "abc-def.txt",
                false } });
        list.setCell(RenameList::ColNewName, 3, "typed-a.txt");
        tool.apply(list);
        EXPECT_NE(list.cell(RenameList::ColNewName, 1), "");
        EXPECT_EQ(list.cell(RenameList::ColNewName, 2), "");
        EXPECT_EQ(list.cell(RenameList::ColNewName, 3), "typed-a.txt");
    }
}

// A long list hands its new-name buffers on from row to row: every row must
// still get what it gets on its own, whatever the rows around it held, also
// when the tool runs a second time over the names it wrote.
TEST(NameToolsTest, EveryRowOfALongListGetsWhatItGetsAlone)
{
    struct Row {
        RowSetup setup;
        // The text of the check cell; both "0" and the empty text make the tools skip the row.
        const char *check;
    };
    const std::string wide(200, 'w'); // too long for full width: the cell stays
    // Short, long, skipped and refused rows stand next to each other, so that a rest of a
    // neighbour's name would show up in the comparison.
    const std::vector<Row> rows = {
        { { "a-b.txt", "" }, "1" },
        { { "a-rather-long-name-for-no-short-buffer.txt", "" }, "1" },
        { { "a-b.txt", "typed-new-name-also-longer-than-a-short-one.doc" }, "1" },
        { { "unchecked-a-b.txt", "kept-as-typed.txt" }, "0" },
        { { Cp(u8"写真_ソウル旅行_a-b.jpg"), "" }, "1" },
        { { wide + "-a.txt", "" }, "1" },
        { { "x", "" }, "1" },
        { { "ab\x83", "" }, "1" },
        { { "\xB6\xDE-a.\xB1", Cp(u8"表-a") }, "1" },
        { { "no-mark-a-b.txt", "" }, "" },
        { { "last-a-b.txt", "" }, "1" },
    };
    std::vector<Tool> tools = AllTools();
    // Options that AllTools() leaves out: results that grow, shrink or become empty, and the
    // tools' other treatment of the extension.
    const Tool more[] = {
        { "delete from the back without the extension",
            [](RenameList &l) {
                DeleteText(l, { true, 1, 3, false });
            } },
        { "replace by a longer text, first only",
            [](RenameList &l) {
                (void)ReplaceText(l, { "-", "---", false });
            } },
        { "replace by nothing",
            [](RenameList &l) {
                (void)ReplaceText(l, { "a", "", true });
            } },
        { "half width, extension included",
            [](RenameList &l) {
                ConvertWidth(l, { WidthDirection::ToHalfWidth, false });
            } },
        { "insert before the extension",
            [](RenameList &l) { (void)InsertText(l, BeforeExtension("_1")); } },
    };
    tools.insert(tools.end(), std::begin(more), std::end(more));
    for (const Tool &tool : tools) {
        SCOPED_TRACE(tool.label);
        std::vector<RowSetup> setups;
        for (const Row &row : rows)
            setups.push_back(row.setup);
        RenameList list = MakeList(setups);
        // MakeList() leaves the rows checked, so the check cells are set afterwards.
        for (std::size_t i = 0; i < rows.size(); ++i)
            list.setCell(RenameList::ColCheck, static_cast<int>(i) + 1, rows[i].check);
        // The second pass starts from the names the first one wrote, so the buffers of the cells
        // are already in use.
        for (int pass = 1; pass <= 2; ++pass) {
            tool.apply(list);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "pass " << pass << ", row " << i + 1);
                // The row is built anew and the tool run on it as often as on the long list: once
                // in pass 1, twice in pass 2. The setup, not the current cell, has to be the start
                // for this to match.
                RenameList alone = MakeList({ rows[i].setup });
                alone.setCell(RenameList::ColCheck, 1, rows[i].check);
                for (int p = 1; p <= pass; ++p)
                    tool.apply(alone);
                EXPECT_EQ(list.cell(RenameList::ColNewName, static_cast<int>(i) + 1),
                    alone.cell(RenameList::ColNewName, 1));
            }
        }
    }
}

// A tool reads the new name when there is one and the file name otherwise, so a second run goes on
// from the first.
TEST(NameToolsTest, ToolsStartFromTheWorkingNameSoTheyAddUp)
{
    struct Case {
        const char *label;
        std::function<void(RenameList &)> apply;
        std::string once;
        std::string twice;
    };
    // Each case changes the name again on the second run. The swap is its own inverse here because
    // "abc-def" holds only one delimiter.
    const Case cases[] = {
        { "insert twice",
            [](RenameList &l) {
                (void)InsertText(l, { false, 1, "x" });
            },
            "xabc-def.txt", "xxabc-def.txt" },
        { "delete twice",
            [](RenameList &l) {
                DeleteText(l, { true, 1, 1, true });
            },
            "abc-de.txt", "abc-d.txt" },
        { "swap twice swaps back",
            [](RenameList &l) {
                SwapAroundDelimiter(l, { "-", true });
            },
            "def-abc.txt", "abc-def.txt" },
        { "replace twice",
            [](RenameList &l) {
                (void)ReplaceText(l, { "c", "cc", false });
            },
            "abcc-def.txt", "abccc-def.txt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        RenameList list = MakeList({ { "abc-def.txt", "" } });
        c.apply(list);
        EXPECT_EQ(list.cell(RenameList::ColNewName, 1), c.once);
        c.apply(list);
        EXPECT_EQ(list.cell(RenameList::ColNewName, 1), c.twice);
    }

    // Different tools add up as well.
    RenameList list = MakeList({ { "Abc-def.txt", "" } });
    // The "-" becomes the full-width "－" in this step, which is why the swap below has to look for
    // that character. The name goes from Ａｂｃ－ｄｅｆ.txt to ｄｅｆ－Ａｂｃ.txt, and the case tool then raises
    // the extension as well.
    ConvertWidth(list, { WidthDirection::ToFullWidth, true });
    SwapAroundDelimiter(list, { Cp(u8"－"), true });
    ConvertCase(list, CaseDirection::ToUpper);
    EXPECT_EQ(list.cell(RenameList::ColNewName, 1), Cp(u8"ＤＥＦ－ＡＢＣ.TXT"));
}

TEST(NameToolsTest, AnEmptiedNewNameReturnsTheRowToItsFileName)
{
    RenameList list = MakeList({ { "ab.txt", "zz" } });
    // Two bytes from the back, extension included, are all of "zz", which leaves the cell empty.
    DeleteText(list, { true, 1, 2, false });
    EXPECT_EQ(list.cell(RenameList::ColNewName, 1), "");
    // An empty new name means there is none, so the next tool starts from "ab.txt" again and not
    // from an empty text.
    EXPECT_EQ(list.workingName(1), "ab.txt");
    (void)InsertText(list, { false, 1, "x" });
    EXPECT_EQ(list.cell(RenameList::ColNewName, 1), "xab.txt");
}

TEST(NameToolsTest, ARefusedTextChangesNoRow)
{
    // Every forbidden character, alone and inside a text, and none of them
    // as the trail byte 0x5C or 0x7C of a double-byte character.
    std::vector<std::string> refused;
    // Each character stands between two letters, so it must be found in the middle of a text and
    // not just at its ends.
    for (char c : ForbiddenNameChars)
        refused.push_back(std::string("a") + c + "b");
    for (const std::string &text : refused) {
        SCOPED_TRACE(text);
        // One row without and one with an earlier new name: a refusal may neither write the first
        // nor clear the second.
        RenameList list = MakeList({ { "a.txt", "" }, { "b.txt", "typed" } });
        EXPECT_EQ(InsertText(list, { false, 1, text }), EditStatus::InvalidText);
        // The text to find occurs in "a.txt", so without the refusal the first row would have been
        // given a new name.
        EXPECT_EQ(ReplaceText(list, { "a", text, true }), EditStatus::InvalidText);
        EXPECT_EQ(list.cell(RenameList::ColNewName, 1), "");
        EXPECT_EQ(list.cell(RenameList::ColNewName, 2), "typed");
    }
}

TEST(NameToolsTest, ToolsActOnTheEmptyListsBlankRow)
{
    RenameList list;
    // Loading no files still leaves one blank data row under the header, which makes the row count
    // 2 below.
    list.load({});
    (void)InsertText(list, { false, 1, "x" });
    EXPECT_EQ(list.rowCount(), 2);
    // The blank row is treated as checked and its working name is empty, so the inserted text is
    // the whole result.
    EXPECT_EQ(list.cell(RenameList::ColNewName, 1), "x");
}

} // namespace
