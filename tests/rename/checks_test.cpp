#include "rename/checks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rename/renameplan.h"

#include "rename/execution.h"
#include "model/renamelist.h"
#include "support/scripteddialogs.h"
#include "rename/systemdisk.h"
#include "support/tempfolder.h"
#include "testlist.h"
#include "rename/undojournal.h"

namespace velmaro::test {
namespace {

// The box texts are compared byte for byte and are in UTF-8, unlike the cells of the list, which
// hold code page 932.
const std::string NothingToChange = "変更する内容がありません";
const std::string NotOperable = "操作のできないフォルダです";
const std::string InvalidChars = "\\ ? / \" : < > * |　は\r\nファイル名には使用できません";
const std::string TooLong = "ファイル名が長すぎます";
const std::string Duplicated = "ファイル名が重複しています";
const std::string Confirm = "実行しますか？";

// Counts pieces, not bytes: 104 times a double-byte character gives 208 bytes.
std::string Repeat(const std::string &piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Names the kind of folder instead of its path, because the temporary folder of a case is only
// made when the case runs, after the table has been built.
enum class FolderArg { Temp, Empty, Relative, Missing };

struct CheckCase {
    const char *label;
    std::vector<RowSetup> rows;
    FolderArg folder;
    ShownBox box; // the only box: a refusal, or the confirmation once all pass
    // The marks after the run, one for each data row: "" where a checked row had no new name, "0"
    // where a row was unchecked or failed the character or length check. A duplicate leaves the
    // marks as they were.
    std::vector<std::string> marks;
};

// Every case answers No to the confirmation, so that a list that passes every
// check shows exactly "実行しますか？" and no case touches the disk.
TEST(PreExecutionChecks, RefusalsTheirTextsAndCheckMarks)
{
    const std::string s208(208, 'x');
    const std::string s209(209, 'x');
    const std::string hiragana = "\x82\xA0"; // あ
    // The limit is 208 bytes, whatever the characters: 104 double-byte characters make 208 and
    // pass, 105 make 210 and fail, and 207 single bytes with one double-byte character make 209
    // and fail. The character check looks at checked rows only, while the length check takes the
    // unchecked ones too. A duplicate needs a checked row with its twin somewhere below it, so
    // swapping two rows can change the result.
    const CheckCase cases[] = {
        { "all rows unchecked", { { "a", "0", "x" }, { "b", "", "y" } }, FolderArg::Temp,
            { MessageKind::Warning, NothingToChange }, { "0", "" } },
        { "checked rows without new names are emptied", { { "a", "1", "" }, { "b", "1", "" } },
            FolderArg::Temp, { MessageKind::Warning, NothingToChange }, { "", "" } },
        { "the blank row of an empty folder", { { "", "1", "" } }, FolderArg::Temp,
            { MessageKind::Warning, NothingToChange }, { "" } },
        { "a row without new name beside a ready row", { { "a", "1", "" }, { "b", "1", "c" } },
            FolderArg::Temp, { MessageKind::Confirmation, Confirm }, { "", "1" } },
        { "readiness is tested before the folder", { { "a", "0", "x" } }, FolderArg::Empty,
            { MessageKind::Warning, NothingToChange }, { "0" } },
        { "no folder selected", { { "a", "1", "x" } }, FolderArg::Empty,
            { MessageKind::Warning, NotOperable }, { "1" } },
        { "a relative folder path", { { "a", "1", "x" } }, FolderArg::Relative,
            { MessageKind::Warning, NotOperable }, { "1" } },
        { "a folder that vanished", { { "a", "1", "x" } }, FolderArg::Missing,
            { MessageKind::Warning, NotOperable }, { "1" } },
        { "forbidden characters in several checked rows, ignored when unchecked",
            { { "a", "1", "x?y" }, { "b", "1", "ok" }, { "c", "1", "p|q" }, { "d", "0", "r*s" } },
            FolderArg::Temp, { MessageKind::Warning, InvalidChars }, { "0", "1", "0", "0" } },
        { "trail bytes 0x5C and 0x7C are no forbidden characters",
            { { "a", "1", "\x83\x5C.txt" }, { "b", "1", "\x95\x5C" }, { "c", "1", "\x83\x7C" } },
            FolderArg::Temp, { MessageKind::Confirmation, Confirm }, { "1", "1", "1" } },
        { "a backslash of its own after a trail byte 0x5C", { { "a", "1", "\x83\x5C\\" } },
            FolderArg::Temp, { MessageKind::Warning, InvalidChars }, { "0" } },
        { "a lead byte as the last byte and half-width katakana pass the checks",
            { { "a", "1", "ab\x83" }, { "b", "1", "\xB1\xB2\xDF" } }, FolderArg::Temp,
            { MessageKind::Confirmation, Confirm }, { "1", "1" } },
        { "208 bytes pass, 209 bytes fail", { { "a", "1", s208 }, { "b", "1", s209 } },
            FolderArg::Temp, { MessageKind::Warning, TooLong }, { "1", "0" } },
        { "104 double-byte characters pass", { { "a", "1", Repeat(hiragana, 104) } },
            FolderArg::Temp, { MessageKind::Confirmation, Confirm }, { "1" } },
        { "105 double-byte characters fail", { { "a", "1", Repeat(hiragana, 105) } },
            FolderArg::Temp, { MessageKind::Warning, TooLong }, { "0" } },
        { "a double-byte character across the limit fails",
            { { "a", "1", std::string(207, 'x') + hiragana } }, FolderArg::Temp,
            { MessageKind::Warning, TooLong }, { "0" } },
        { "an unchecked over-long row fails the length check",
            { { "a", "1", "ok" }, { "b", "0", s209 } }, FolderArg::Temp,
            { MessageKind::Warning, TooLong }, { "1", "0" } },
        { "checked, forbidden and over-long: only the characters are reported",
            { { "a", "1", "?" + s208 } }, FolderArg::Temp, { MessageKind::Warning, InvalidChars },
            { "0" } },
        { "unchecked, forbidden and over-long: the length check reports it",
            { { "a", "0", "?" + s208 }, { "b", "1", "ok" } }, FolderArg::Temp,
            { MessageKind::Warning, TooLong }, { "0", "1" } },
        { "two checked rows with one new name", { { "a", "1", "n" }, { "b", "1", "n" } },
            FolderArg::Temp, { MessageKind::Warning, Duplicated }, { "1", "1" } },
        { "characters are checked before duplicates", { { "a", "1", "n?" }, { "b", "1", "n?" } },
            FolderArg::Temp, { MessageKind::Warning, InvalidChars }, { "0", "0" } },
        { "new names that differ in case only", { { "a", "1", "N" }, { "b", "1", "n" } },
            FolderArg::Temp, { MessageKind::Confirmation, Confirm }, { "1", "1" } },
        { "a checked row above an unchecked row with its new name",
            { { "a", "1", "n" }, { "b", "0", "n" } }, FolderArg::Temp,
            { MessageKind::Warning, Duplicated }, { "1", "0" } },
        { "an unchecked row above a checked row with its new name",
            { { "a", "0", "n" }, { "b", "1", "n" } }, FolderArg::Temp,
            { MessageKind::Confirmation, Confirm }, { "0", "1" } },
        { "new names that differ in the trail byte only",
            { { "a", "1", "\x83\x5C" }, { "b", "1", "\x83\x5D" } }, FolderArg::Temp,
            { MessageKind::Confirmation, Confirm }, { "1", "1" } },
        { "rows emptied by the readiness pass do not clash",
            { { "a", "1", "" }, { "b", "1", "n" }, { "c", "0", "" } }, FolderArg::Temp,
            { MessageKind::Confirmation, Confirm }, { "", "1", "0" } },
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        RenameList list;
        FillList(list, folder, c.rows);
        // Taken after FillList has set up the folder, so that the comparison at the end shows only
        // what Execute did.
        const auto before = folder.files();
        std::string path;
        switch (c.folder) {
        case FolderArg::Temp:
            path = folder.path();
            break;
        case FolderArg::Empty:
            // The path stays empty, as when no folder is selected.
            break;
        case FolderArg::Relative:
            path = "tmp";
            break;
        case FolderArg::Missing:
            path = folder.pathOf("gone");
            break;
        }
        ScriptedDialogs dialogs;
        dialogs.answer = false;
        SystemDisk disk;
        UndoJournal journal;
        const RunOutcome outcome = Execute(list, path, FolderIdOf(path), disk, dialogs, journal);

        // The confirmation can only appear once every check has passed, and it is answered with
        // No, so it goes with Declined; a warning goes with Refused.
        EXPECT_EQ(outcome,
            c.box.kind == MessageKind::Confirmation ? RunOutcome::Declined : RunOutcome::Refused);
        // Comparing the whole list of boxes also fails if a second one follows, for example a
        // confirmation after a warning.
        EXPECT_EQ(dialogs.shown, std::vector<ShownBox> { c.box });
        EXPECT_EQ(Marks(list), c.marks);
        EXPECT_EQ(folder.files(), before);
        EXPECT_TRUE(journal.empty());
    }
}

// The duplicate test as its rule reads: every checked row against every row
// below it, pair by pair.
bool DoubleLoopVerdict(const RenameList &list)
{
    const int rowCount = list.rowCount();
    // The last row that has another below it is rowCount - 2. With a single data row rowCount is
    // 2, so there is no pair to compare and the list passes.
    if (rowCount - 2 <= 0)
        return true;
    for (int r = 1; r <= rowCount - 2; ++r) {
        // Only the mark of the upper row counts; the lower row is compared whether it is checked
        // or not.
        if (list.cell(RenameList::ColCheck, r) != "1")
            continue;
        for (int s = r + 1; s <= rowCount - 1; ++s) {
            // Empty new names are equal to each other here, so a checked row without a new name
            // clashes with another one below it. In a full run the readiness pass has emptied the
            // mark of such a row before, which keeps it out of this comparison.
            if (list.cell(RenameList::ColNewName, s) == list.cell(RenameList::ColNewName, r))
                return false;
        }
    }
    return true;
}

// Every list of one to four rows over a small alphabet of new names and every
// check mark, as the duplicate check meets it (after the readiness pass and
// the character check): the plan's groups give the verdict of the double
// loop.
TEST(PreExecutionChecks, DuplicateCheckAgreesWithTheDoubleLoopOnEveryList)
{
    const std::vector<std::string> names = { "", "a", "A", "\x83\x5C" /* ソ */, "\x83\x5C\\",
        "\x83" /* lead byte last */, "\xB1" /* half-width ｱ */ };
    const std::vector<std::string> checks = { "1", "0", "" };
    const int perRow = static_cast<int>(names.size() * checks.size());
    int disagreements = 0;
    for (int rows = 1; rows <= 4; ++rows) {
        int combos = 1;
        for (int i = 0; i < rows; ++i)
            combos *= perRow;
        RenameList list;
        list.setRowCount(rows + 1);
        for (int combo = 0; combo < combos; ++combo) {
            int rest = combo;
            for (int r = 1; r <= rows; ++r) {
                const int pick = rest % perRow;
                rest /= perRow;
                list.setFile(r, FileEntry { "f" + std::to_string(r), "" });
                list.setCell(RenameList::ColNewName, r, names[pick % names.size()]);
                list.setCell(RenameList::ColCheck, r, checks[pick / names.size()]);
            }
            RenameList checked = list;
            if (!ReadinessPass(checked) || !CheckNewNameChars(checked))
                continue;
            RenamePlan plan;
            plan.reset(checked);
            if (plan.anyDuplicate() == DoubleLoopVerdict(checked) && ++disagreements <= 5) {
                std::string shown;
                for (int r = 1; r <= rows; ++r) {
                    shown += "[" + std::string(list.cell(RenameList::ColCheck, r)) + "|"
                        + std::string(list.cell(RenameList::ColNewName, r)) + "]";
                }
                ADD_FAILURE() << "verdicts differ for " << shown;
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

} // namespace
} // namespace velmaro::test
