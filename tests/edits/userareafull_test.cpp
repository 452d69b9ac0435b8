// The user-defined area used up: a program of its own, since the codes given
// to characters stay for the whole run of a program. The area is filled once,
// before the tests, with the emoji 😀 and then Korean syllables.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "model/cp932.h"
#include "model/encoding.h"
#include "rename/execution.h"
#include "model/folderlisting.h"
#include "edits/nametools.h"
#include "model/renamelist.h"
#include "support/scripteddialogs.h"
#include "rename/systemdisk.h"
#include "support/tempfolder.h"

namespace velmaro::test {
namespace {

std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    }
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

class UserAreaFullTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(Utf8ToCp932Lossy("😀").size(), 2u);
        for (char32_t c = 0xAC00; UserAreaCodesInUse() < UserAreaCodeCount; ++c) {
            lastFilled = Utf8(c);
            ASSERT_EQ(Utf8ToCp932Lossy(lastFilled).size(), 2u);
        }
    }

    static inline std::string lastFilled;
};

TEST_F(UserAreaFullTest, AFurtherCharacterBecomesAQuestionMark)
{
    EXPECT_EQ(UserAreaCodesInUse(), UserAreaCodeCount);
    struct Case {
        const char *label;
        std::string disk;
        std::string name;
    };
    const Case cases[] = {
        { "another emoji", "😁.txt", "?.txt" },
        { "a private use character", "\uE000.txt", "?.txt" },
        { "a legacy name's user-defined character", "\xF0\x40.txt", "?.txt" },
        { "next to characters that have their codes", "表😁😀.txt",
            "\x95\x5C?" + Utf8ToCp932Lossy("😀") + ".txt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const ListedName listed = ReadDiskName(c.disk);
        EXPECT_EQ(listed.name, c.name);
        EXPECT_FALSE(listed.exact);
    }
    // The codes given before keep their characters, the last one included.
    const std::string last = Utf8ToCp932Lossy(lastFilled);
    EXPECT_EQ(last, "\xF9\xFC");
    EXPECT_EQ(Cp932ToDiskName(last), std::optional<std::string>(lastFilled));
    EXPECT_EQ(Cp932ToDiskName(Utf8ToCp932Lossy("😀")), std::optional<std::string>("😀"));
    EXPECT_EQ(UserAreaCodesInUse(), UserAreaCodeCount);
}

// A row whose name shows "?" keeps its file's exact name: no tool gives it a
// new name, but one typed by the user renames the very file, and the undo
// brings its name back byte for byte.
TEST_F(UserAreaFullTest, ARowShownWithAQuestionMarkIsRenamedOnlyByTyping)
{
    TempFolder folder;
    folder.create("😁_memo.txt");
    folder.create("😀_memo.txt");
    const std::map<std::string, std::string> original = folder.files();
    RenameList list;
    FolderId listed;
    list.load(ListFolder(folder.path(), &listed));
    ASSERT_EQ(list.rowCount(), 3);
    const int lost = list.diskName(1) == "😁_memo.txt" ? 1 : 2;
    const int kept = 3 - lost;
    EXPECT_EQ(list.cell(RenameList::ColName, lost), "?_memo.txt");
    EXPECT_FALSE(list.hasExactName(lost));

    ConvertWidth(list, { WidthDirection::ToFullWidth, true });
    (void)InsertText(list, { false, 1, "x" });
    EXPECT_EQ(list.cell(RenameList::ColNewName, lost), "");
    EXPECT_EQ(Cp932ToDiskName(list.cell(RenameList::ColNewName, kept)),
        std::optional<std::string>("x😀＿ｍｅｍｏ.txt"));

    list.setCell(RenameList::ColNewName, lost, Utf8ToCp932Lossy("typed.txt"));
    SystemDisk disk;
    ScriptedDialogs dialogs;
    UndoJournal journal;
    ASSERT_EQ(Execute(list, folder.path(), listed, disk, dialogs, journal), RunOutcome::Completed);
    EXPECT_EQ(folder.files(),
        (std::map<std::string, std::string> {
            { "typed.txt", "😁_memo.txt" }, { "x😀＿ｍｅｍｏ.txt", "😀_memo.txt" } }));
    list.load(ListFolder(folder.path(), &listed));
    ASSERT_EQ(Undo(list, disk, dialogs, journal), RunOutcome::Completed);
    EXPECT_EQ(folder.files(), original);
}

} // namespace
} // namespace velmaro::test
