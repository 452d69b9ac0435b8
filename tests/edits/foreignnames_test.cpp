// Names with characters that code page 932 lacks, through the whole path: the
// listing of a real folder, the text shown, every tool, the checks, "実行"
// and "元に戻す". Each such character holds a code of the user-defined area
// inside the program and must come back as itself, byte for byte.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rename/checks.h"
#include "model/encoding.h"
#include "rename/execution.h"
#include "model/folderlisting.h"
#include "edits/nametools.h"
#include "model/renamelist.h"
#include "support/cp932text.h"
#include "support/scripteddialogs.h"
#include "edits/searchfilter.h"
#include "rename/systemdisk.h"
#include "support/tempfolder.h"

namespace velmaro::test {
namespace {

// Every file is named <word>_memo.txt on disk, but for the last two.
struct NameCase {
    const char *label;
    std::string word; // UTF-8, as shown
    std::string disk; // the bytes on disk
    bool exact = true; // false: shown with "?" and never renamed by a tool
};

// The names all tests share. SetUp() creates one file for each, so an entry added here has to suit
// each tool's expected name below.
std::vector<NameCase> NameCases()
{
    // For names that are UTF-8 on disk, the word shown and the bytes on disk are the same.
    const auto utf8 = [](const char *label, std::string word) {
        return NameCase { label, word, word + "_memo.txt" };
    };
    return {
        utf8("JIS X 0213 kanji beyond the BMP", "𠮷"),
        utf8("emoji", "😀"),
        utf8("family emoji of five code points", "👨\u200D👩\u200D👧"),
        utf8("korean", "한"),
        utf8("accented letter", "é"),
        utf8("wave dash", "〜"),
        utf8("minus sign", "−"),
        utf8("decomposed ga", "か\u3099"),
        utf8("private use character", "\uE000"),
        utf8("code page 932 only", "表示"),
        { "legacy Shift-JIS", "ソフト", "\x83\x5C\x83\x74\x83\x67_memo.txt" },
        { "neither UTF-8 nor Shift-JIS", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xFF\xFE_memo.txt", false },
    };
}

struct ToolCase {
    const char *label;
    std::function<void(RenameList &)> apply;
    std::function<std::string(const std::string &word)> expected; // UTF-8 new name
};

std::vector<ToolCase> ToolCases()
{
    return {
        { "insert at position 1",
            [](RenameList &l) {
                (void)InsertText(l, { false, 1, Cp("新") });
            },
            [](const std::string &w) { return "新" + w + "_memo.txt"; } },
        { "insert a typed emoji before the extension",
            [](RenameList &l) {
                (void)InsertText(l, { true, 1, Cp("😀") });
            },
            [](const std::string &w) { return w + "_memo😀.txt"; } },
        { "delete the last two bytes",
            [](RenameList &l) {
                DeleteText(l, { true, 1, 2, true });
            },
            [](const std::string &w) { return w + "_me.txt"; } },
        { "swap around the underscore",
            [](RenameList &l) {
                SwapAroundDelimiter(l, { "_", true });
            },
            [](const std::string &w) { return "memo_" + w + ".txt"; } },
        { "replace by a typed wave dash",
            [](RenameList &l) {
                (void)ReplaceText(l, { "_", Cp("〜"), true });
            },
            [](const std::string &w) { return w + "〜memo.txt"; } },
        { "width to full",
            [](RenameList &l) {
                ConvertWidth(l, { WidthDirection::ToFullWidth, true });
            },
            // The decomposed が of a Mac joins into the one character.
            [](const std::string &w) {
                return (w == "か\u3099" ? std::string("が") : w) + "＿ｍｅｍｏ.txt";
            } },
        { "width to half",
            [](RenameList &l) {
                ConvertWidth(l, { WidthDirection::ToHalfWidth, false });
            },
            [](const std::string &w) -> std::string {
                if (w == "ソフト")
                    return "ｿﾌﾄ_memo.txt";
                // Its combining mark becomes the half-width one.
                if (w == "か\u3099")
                    return "かﾞ_memo.txt";
                return w + "_memo.txt";
            } },
        { "case to upper", [](RenameList &l) { ConvertCase(l, CaseDirection::ToUpper); },
            [](const std::string &w) { return w + "_MEMO.TXT"; } },
    };
}

class ForeignNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const NameCase &c : NameCases())
            folder.create(c.disk);
        // Maps each file name to what create() put in the file. The undo test compares with this
        // copy.
        original = folder.files();
        list.load(ListFolder(folder.path(), &listed));
        // Row 0 is the header, hence one row more than there are files.
        ASSERT_EQ(list.rowCount(), static_cast<int>(NameCases().size()) + 1);
    }

    // The data row of the file named \p diskName.
    int rowOf(const std::string &diskName) const
    {
        for (int row = 1; row < list.rowCount(); ++row) {
            if (list.diskName(row) == diskName)
                return row;
        }
        ADD_FAILURE() << "no row for " << testing::PrintToString(disk);
        return 0;
    }

    TempFolder folder;
    std::map<std::string, std::string> original;
    RenameList list;
    FolderId listed;
    SystemDisk disk;
    ScriptedDialogs dialogs;
    UndoJournal journal;
};

TEST_F(ForeignNamesTest, ListedNamesShowTheRealCharacters)
{
    for (const NameCase &c : NameCases()) {
        SCOPED_TRACE(c.label);
        const int row = rowOf(c.disk);
        const std::string_view name = list.cell(RenameList::ColName, row);
        EXPECT_EQ(list.hasExactName(row), c.exact);
        if (c.exact) {
            EXPECT_EQ(Cp932ToUtf8Lossy(name), c.word + "_memo.txt");
            EXPECT_EQ(list.cell(RenameList::ColExt, row), ".txt");
        } else {
            // Each of the two unreadable bytes FF and FE shows as one question mark.
            EXPECT_EQ(name, "??_memo.txt");
        }
    }
}

TEST_F(ForeignNamesTest, EveryToolGivesTheExpectedNameBack)
{
    const RenameList loaded = list;
    for (const ToolCase &tool : ToolCases()) {
        SCOPED_TRACE(tool.label);
        // Tools start from the new name already there, so without the reset the results of one
        // tool would flow into the next.
        list = loaded;
        tool.apply(list);
        for (const NameCase &c : NameCases()) {
            SCOPED_TRACE(c.label);
            const int row = rowOf(c.disk);
            const std::string_view newName = list.cell(RenameList::ColNewName, row);
            if (!c.exact) {
                EXPECT_EQ(newName, "");
                continue;
            }
            // Both ways out of the program's bytes are checked: the name for the disk and the text
            // for the screen.
            EXPECT_EQ(Cp932ToDiskName(newName), std::optional<std::string>(tool.expected(c.word)));
            EXPECT_EQ(Cp932ToUtf8Lossy(newName), tool.expected(c.word));
        }
    }
}

TEST_F(ForeignNamesTest, TheFilterFindsATypedCharacter)
{
    for (const NameCase &c : NameCases()) {
        if (!c.exact)
            continue;
        SCOPED_TRACE(c.label);
        RenameList filtered = list;
        FilterRows(filtered, { Cp(c.word), true, false });
        ASSERT_EQ(filtered.rowCount(), 2);
        EXPECT_EQ(filtered.diskName(1), c.disk);
    }
}

// Each tool's names pass the checks and are written as the real characters;
// the undo brings back every name, the legacy and the unreadable one included,
// byte for byte.
TEST_F(ForeignNamesTest, ExecutionAndUndoOfEveryTool)
{
    for (const ToolCase &tool : ToolCases()) {
        SCOPED_TRACE(tool.label);
        list.load(ListFolder(folder.path(), &listed));
        tool.apply(list);
        dialogs.shown.clear();
        ASSERT_EQ(
            Execute(list, folder.path(), listed, disk, dialogs, journal), RunOutcome::Completed);
        EXPECT_EQ(dialogs.shown,
            (std::vector<ShownBox> { { MessageKind::Confirmation, "実行しますか？" },
                { MessageKind::Information, "完了しました" } }));
        std::map<std::string, std::string> expected;
        for (const NameCase &c : NameCases())
            expected[c.exact ? tool.expected(c.word) : c.disk] = c.disk;
        EXPECT_EQ(folder.files(), expected);

        list.load(ListFolder(folder.path(), &listed));
        ASSERT_EQ(Undo(list, disk, dialogs, journal), RunOutcome::Completed);
        EXPECT_EQ(folder.files(), original);
    }
}

TEST_F(ForeignNamesTest, ACharacterOfTheUserDefinedAreaCountsTwoBytes)
{
    std::string emoji104;
    for (int i = 0; i < 104; ++i)
        emoji104 += "😀";
    const int row = rowOf("😀_memo.txt");
    list.setCell(RenameList::ColNewName, row, Cp(emoji104));
    EXPECT_EQ(list.cell(RenameList::ColNewName, row).size(), MaxNameBytes);
    EXPECT_TRUE(CheckNameLengths(list));
    EXPECT_TRUE(CheckNewNameChars(list));
    list.setCell(RenameList::ColNewName, row, Cp(emoji104 + "a"));
    EXPECT_FALSE(CheckNameLengths(list));
}

} // namespace
} // namespace velmaro::test
