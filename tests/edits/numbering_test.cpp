// The numbering tool: its table of cases over the rename list, the order of
// the files' modification times read from a real folder, and its results
// meeting the checks of "実行" as any new name does.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/cp932text.h"
#include "rename/checks.h"
#include "model/folderlisting.h"
#include "edits/nametools.h"
#include "model/renamelist.h"
#include "rename/renameplan.h"
#include "edits/searchfilter.h"
#include "model/systemfiletimereader.h"
#include "support/tempfolder.h"

using namespace velmaro;

namespace {

// One row as a test sets it up.
struct Row {
    std::string name;
    std::string newName = {}; // typed or computed before
    const char *check = "1";
    bool exact = true; // false: the name shows "?" for what it could not hold
};

RenameList MakeList(const std::vector<Row> &rows)
{
    std::vector<FileEntry> files;
    for (const Row &row : rows)
        files.push_back(FileEntry { row.name, {}, row.exact });
    RenameList list;
    list.load(std::move(files));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        list.setCell(RenameList::ColNewName, r, rows[i].newName);
        list.setCell(RenameList::ColCheck, r, rows[i].check);
    }
    return list;
}

std::vector<std::string> NewNames(const RenameList &list)
{
    std::vector<std::string> names;
    for (int row = 1; row < list.rowCount(); ++row)
        names.emplace_back(list.cell(RenameList::ColNewName, row));
    return names;
}

// Option makers: the place, then the counting.
NumberOptions At(int position)
{
    NumberOptions options;
    options.position = position;
    return options;
}

NumberOptions BeforeExtension()
{
    NumberOptions options;
    options.place = NumberPlace::BeforeExtension;
    return options;
}

NumberOptions WholeName(bool keepExtension)
{
    NumberOptions options;
    options.place = NumberPlace::WholeName;
    options.keepExtension = keepExtension;
    return options;
}

NumberOptions Counting(NumberOptions options, std::uint32_t start, std::uint32_t step, int digits)
{
    options.start = start;
    options.step = step;
    options.digits = digits;
    return options;
}

TEST(NumberingTest, NumbersTheEditedRows)
{
    const std::string long205(205, 'a');
    struct Case {
        const char *label;
        std::vector<Row> rows;
        NumberOptions options;
        std::vector<std::string> expected;
        std::function<void(RenameList &)> before = {};
    };
    const Case cases[] = {
        { "start, step and digits", { { "a.txt" }, { "b.txt" }, { "c.txt" } },
            Counting(WholeName(true), 5, 10, 4), { "0005.txt", "0015.txt", "0025.txt" } },
        { "start 0", { { "a.txt" }, { "b.txt" } }, Counting(WholeName(true), 0, 1, 3),
            { "000.txt", "001.txt" } },
        { "a number longer than the digits is written in full",
            { { "a.txt" }, { "b.txt" }, { "c.txt" } }, Counting(WholeName(true), 998, 1, 3),
            { "998.txt", "999.txt", "1000.txt" } },
        { "one digit", { { "a.txt" }, { "b.txt" } }, Counting(WholeName(true), 9, 1, 1),
            { "9.txt", "10.txt" } },
        { "the largest start and step", { { "a" }, { "b" } },
            Counting(WholeName(true), 999999, 9999, 9), { "000999999", "001009998" } },
        { "position 1 goes in front", { { "IMG_1.JPG" } }, At(1), { "001IMG_1.JPG" } },
        { "position 0 goes in front", { { "abc.txt" } }, At(0), { "001abc.txt" } },
        { "position inside the name", { { "abc.txt" } }, At(4), { "abc001.txt" } },
        { "position one past the end goes behind the extension", { { "abc.txt" } }, At(8),
            { "abc.txt001" } },
        { "position far past the end goes behind the extension", { { "abc.txt" } }, At(999),
            { "abc.txt001" } },
        { "position after a double-byte character", { { Cp(u8"あい.txt") } }, At(3),
            { Cp(u8"あ001い.txt") } },
        { "position inside a double-byte character splits it", { { Cp(u8"あい.txt") } }, At(2),
            { "\x82"
              "001\xA0\x82\xA2.txt" } },
        { "position after so with trail byte 5C", { { Cp(u8"ソa.txt") } }, At(3),
            { Cp(u8"ソ001a.txt") } },
        { "half-width katakana", { { "\xB1\xB2.txt" } }, At(2),
            { "\xB1"
              "001\xB2.txt" } },
        { "before the extension", { { "abc.txt" } }, BeforeExtension(), { "abc001.txt" } },
        { "before the extension of a name without one", { { "README" } }, BeforeExtension(),
            { "README001" } },
        { "before the last extension", { { "a.tar.gz" } }, BeforeExtension(), { "a.tar001.gz" } },
        { "before an all-extension dot name", { { ".profile" } }, BeforeExtension(),
            { "001.profile" } },
        { "before a lone dot", { { "abc." } }, BeforeExtension(), { "abc001." } },
        { "before the extension of the working name", { { "a.txt", "b.doc" } }, BeforeExtension(),
            { "b001.doc" } },
        { "before the extension after hyo with trail byte 5C", { { Cp(u8"表.txt") } },
            BeforeExtension(), { Cp(u8"表001.txt") } },
        { "before the end of a name ending in a lead byte", { { "ab\x83" } }, BeforeExtension(),
            { "ab\x83"
              "001" } },
        { "the name becomes the number, extension kept", { { "IMG_4711.JPG" } }, WholeName(true),
            { "001.JPG" } },
        { "the whole name becomes the number", { { "IMG_4711.JPG" } }, WholeName(false),
            { "001" } },
        { "the number keeps the file's extension", { { "a.txt", "b.doc" } }, WholeName(true),
            { "001.txt" } },
        { "a name without an extension becomes the number", { { "README" } }, WholeName(true),
            { "001" } },
        { "an all-extension dot name keeps it", { { ".profile" } }, WholeName(true),
            { "001.profile" } },
        { "an all-extension dot name, whole", { { ".profile" } }, WholeName(false), { "001" } },
        { "unchecked rows are skipped and take no number",
            { { "a.txt" }, { "b.txt", "typed.txt", "0" }, { "c.txt", "", "" }, { "d.txt" } },
            WholeName(true), { "001.txt", "typed.txt", "", "002.txt" } },
        { "rows whose name could not be held take no number",
            { { "a.txt" }, { "?.txt", "", "1", false }, { "c.txt" } }, WholeName(true),
            { "001.txt", "", "002.txt" } },
        { "after the search filter only the rows left count",
            { { "a1.txt" }, { "b1.txt", "typed" }, { "a2.txt" }, { "b2.txt" } }, WholeName(true),
            { "001.txt", "002.txt" },
            [](RenameList &list) {
                FilterRows(list, { "b", true, true });
            } },
        { "a result over 208 bytes is written", { { long205 + ".txt" } }, BeforeExtension(),
            { long205 + "001.txt" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        RenameList list = MakeList(c.rows);
        if (c.before)
            c.before(list);
        NumberRows(list, c.options);
        EXPECT_EQ(NewNames(list), c.expected);
    }
}

// The issue's own example: the number for the name, then a prefix in front,
// then the case; full width after it gives full-width digits.
TEST(NumberingTest, AddsUpWithTheOtherTools)
{
    RenameList list = MakeList({ { "IMG_4711.JPG" }, { "IMG_4712.JPG" } });
    NumberRows(list, WholeName(true));
    ASSERT_EQ(InsertText(list, { false, 1, Cp(u8"旅行_") }), EditStatus::Done);
    ConvertCase(list, CaseDirection::ToLower);
    EXPECT_EQ(NewNames(list), (std::vector { Cp(u8"旅行_001.jpg"), Cp(u8"旅行_002.jpg") }));
    // The width tool puts the file's own extension back.
    ConvertWidth(list, { WidthDirection::ToFullWidth, true });
    EXPECT_EQ(NewNames(list), (std::vector { Cp(u8"旅行＿００１.JPG"), Cp(u8"旅行＿００２.JPG") }));

    // A second press numbers the numbered names again.
    RenameList twice = MakeList({ { "a.txt" } });
    NumberRows(twice, At(1));
    NumberRows(twice, Counting(At(1), 7, 1, 2));
    EXPECT_EQ(NewNames(twice), std::vector<std::string> { "07001a.txt" });
}

// A name the tool makes too long is marked and refused like any other.
TEST(NumberingTest, ATooLongResultIsMarkedAndRefusedByTheChecks)
{
    RenameList list = MakeList({ { std::string(200, 'a') + ".txt" }, { "b.txt" } });
    NumberRows(list, Counting(BeforeExtension(), 1, 1, 5));
    ASSERT_EQ(list.cell(RenameList::ColNewName, 1).size(), std::size_t { 209 });
    RenamePlan plan;
    plan.reset(list);
    EXPECT_EQ(plan.verdict(1).problem, RowProblem::TooLong);
    EXPECT_EQ(plan.verdict(2).problem, RowProblem::None);
    EXPECT_FALSE(CheckNameLengths(list));
    EXPECT_EQ(list.cell(RenameList::ColCheck, 1), "0");
    EXPECT_EQ(list.cell(RenameList::ColCheck, 2), "1");
}

// Times from a table instead of a folder, for the order's own rules.
class FixedTimes final : public FileTimeReader {
public:
    explicit FixedTimes(std::map<std::string, FileTime> times)
        : m_times(std::move(times))
    {
    }
    std::optional<FileTime> modifiedTime(std::string_view diskName) override
    {
        asked.emplace_back(diskName);
        const auto it = m_times.find(std::string(diskName));
        return it == m_times.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<std::string> asked;

private:
    std::map<std::string, FileTime> m_times;
};

TEST(NumberingTest, TimeOrderAsksOnlyForTheEditedRowsByTheirNamesOnDisk)
{
    RenameList list;
    list.load({ { "b.txt", {} }, { "a.txt", {} }, { Cp(u8"ソ.txt"), "\xE3\x82\xBD.txt" },
        { "?.txt", "\xFF.txt", false }, { "c.txt", {} } });
    list.setCell(RenameList::ColCheck, 5, "0");
    FixedTimes times({ { "a.txt", { 10, 0 } }, { "b.txt", { 20, 0 } },
        { "\xE3\x82\xBD.txt", { 10, 0 } }, { "c.txt", { 1, 0 } } });
    NumberRows(list, [] {
        NumberOptions options = WholeName(false);
        options.order = NumberOrder::ModifiedTime;
        return options;
    }());
    // Without a reader every time is unknown: the list's order.
    EXPECT_EQ(NewNames(list), (std::vector<std::string> { "001", "002", "003", "", "" }));

    NumberOptions options = WholeName(false);
    options.order = NumberOrder::ModifiedTime;
    NumberRows(list, options, &times);
    EXPECT_EQ(times.asked, (std::vector<std::string> { "b.txt", "a.txt", "\xE3\x82\xBD.txt" }));
    EXPECT_EQ(NewNames(list), (std::vector<std::string> { "003", "001", "002", "", "" }));
}

// The numbers are made in a word at a time below 10^8, by adding the step to
// the last one in list order: each must read as its plain decimal form, on
// both sides of every digit count and of 10^8, in either order.
TEST(NumberingTest, NumbersReadAsTheirPlainDecimalDigits)
{
    const auto plain = [](std::uint64_t value, int digits) {
        std::string text = std::to_string(value);
        if (static_cast<int>(text.size()) < digits)
            text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
        return text;
    };
    constexpr int Rows = 25;
    std::vector<Row> rows;
    std::map<std::string, FileTime> newestFirst;
    for (int i = 0; i < Rows; ++i) {
        rows.push_back({ "r" + std::to_string(100 + i) });
        newestFirst[rows.back().name] = { 1000 - i, 0 };
    }
    for (const std::uint32_t start :
        { 0u, 1u, 7u, 95u, 9999990u, 99999980u, 99999999u, 100000000u, 4294967295u }) {
        for (const std::uint32_t step : { 1u, 3u, 10u, 9999u, 4294967295u }) {
            for (const int digits : { 0, 1, 3, 8, 9, 12 }) {
                for (const bool byTime : { false, true }) {
                    SCOPED_TRACE(testing::Message()
                        << "start " << start << ", step " << step << ", digits " << digits
                        << (byTime ? ", by time" : ""));
                    RenameList list = MakeList(rows);
                    NumberOptions options = Counting(WholeName(false), start, step, digits);
                    FixedTimes times(newestFirst);
                    if (byTime)
                        options.order = NumberOrder::ModifiedTime;
                    NumberRows(list, options, &times);
                    for (int i = 0; i < Rows; ++i) {
                        const std::uint64_t k
                            = static_cast<std::uint64_t>(byTime ? Rows - 1 - i : i);
                        ASSERT_EQ(list.cell(RenameList::ColNewName, i + 1),
                            plain(std::uint64_t { start } + std::uint64_t { step } * k, digits))
                            << "row " << i + 1;
                    }
                }
            }
        }
    }
}

// \p path's modification time set to \p seconds and \p nanoseconds; a link's
// own time, not its target's.
void SetTime(const std::string &path, long seconds, long nanoseconds = 0)
{
    const timespec times[2] = { { seconds, nanoseconds }, { seconds, nanoseconds } };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

NumberOptions InTimeOrder()
{
    NumberOptions options = Counting(WholeName(true), 1, 1, 1);
    options.order = NumberOrder::ModifiedTime;
    return options;
}

TEST(NumberingTest, TimeOrderReadsTheListedFilesWithoutFollowingLinks)
{
    test::TempFolder folder;
    // In list order: a b c d e f g.lnk old.txt.
    const long base = 1700000000;
    SetTime(folder.create("a.txt"), base + 50);
    SetTime(folder.create("b.txt"), base + 10, 500);
    SetTime(folder.create("c.txt"), base + 10, 400); // older by 100 ns
    SetTime(folder.create("d.txt"), base + 50); // as old as a.txt
    folder.create("e.txt"); // removed before the press
    SetTime(folder.create("f.txt"), base + 60);
    folder.createLink("old.txt", "g.lnk");
    SetTime(folder.pathOf("g.lnk"), base + 70); // the link is the newest
    SetTime(folder.create("old.txt"), base); // its target the oldest

    FolderId listed;
    RenameList list;
    list.load(ListFolder(folder.path(), &listed));
    ASSERT_EQ(list.rowCount(), 9);
    ASSERT_EQ(list.cell(RenameList::ColName, 7), "g.lnk");
    ASSERT_EQ(::unlink(folder.pathOf("e.txt").c_str()), 0);

    SystemFileTimeReader times(folder.path(), listed);
    ASSERT_TRUE(times.isOpen());
    NumberRows(list, InTimeOrder(), &times);
    // old.txt, c, b (100 ns later), a and d (equal: list order), f, the
    // link (its own time, not its target's); then the vanished e.
    EXPECT_EQ(NewNames(list),
        (std::vector<std::string> {
            "4.txt", "3.txt", "2.txt", "5.txt", "8.txt", "6.txt", "7.lnk", "1.txt" }));
    // Nothing was renamed or touched.
    EXPECT_EQ(folder.files().size(), std::size_t { 7 });
}

TEST(NumberingTest, TimeOrderReadsNothingWhenThePathLeadsToAnotherFolderNow)
{
    test::TempFolder parent;
    const std::string path = parent.createFolder("photos");
    SetTime(parent.create("photos/a.txt"), 2000);
    SetTime(parent.create("photos/b.txt"), 1000);
    FolderId listed;
    RenameList list;
    list.load(ListFolder(path, &listed));

    // Another folder of the same names, whose times would turn the order
    // round, takes the path.
    ASSERT_EQ(::rename(path.c_str(), parent.pathOf("before").c_str()), 0);
    parent.createFolder("photos");
    SetTime(parent.create("photos/a.txt"), 2000);
    SetTime(parent.create("photos/b.txt"), 1000);

    SystemFileTimeReader times(path, listed);
    EXPECT_FALSE(times.isOpen());
    NumberRows(list, InTimeOrder(), &times);
    EXPECT_EQ(NewNames(list), (std::vector<std::string> { "1.txt", "2.txt" }));
}

} // namespace
