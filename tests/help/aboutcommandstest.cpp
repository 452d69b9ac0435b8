#include "help/aboutcommands.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/scripteddialogs.h"
#include "support/tempfolder.h"

namespace velmaro {
namespace {

namespace fs = std::filesystem;

// The about and help commands ask no questions: every box they show is
// recorded and answered as OK.
using test::ScriptedDialogs;
using test::TempFolder;

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void SetLastWriteTime(const std::string &path, std::time_t time, long nanoseconds = 0)
{
    const timespec times[2] = { { time, nanoseconds }, { time, nanoseconds } };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// --- The version split ------------------------------------------------------

TEST(SplitDelimited, SplitsLikeThePlatformSplitter)
{
    using Parts = std::vector<std::string>;
    struct Case {
        const char *label;
        std::string text;
        char delimiter;
        Parts expected;
    };
    const Case cases[] = {
        { "four parts", "1.0.1.0", '.', { "1", "0", "1", "0" } },
        { "five parts are all kept", "1.0.1.0.7", '.', { "1", "0", "1", "0", "7" } },
        { "an empty part is dropped", "1..0.1.0", '.', { "1", "0", "1", "0" } },
        { "leading and trailing dots are dropped", ".1.0.1.0.", '.', { "1", "0", "1", "0" } },
        { "three parts", "1.0.1", '.', { "1", "0", "1" } },
        { "empty text", "", '.', {} },
        { "only delimiters", "...", '.', {} },
        { "line breaks end parts too", "1\r\n0.1\n0", '.', { "1", "0", "1", "0" } },
        { "a quotation keeps its dots and quotes", "1.\"0.1\".0", '.', { "1", "\"0.1\"", "0" } },
        { "a quotation inside a part", "1.a'b.c'd.2", '.', { "1", "a'b.c'd", "2" } },
        { "an unclosed quotation runs to the end", "1.'0.\"x\".1", '.', { "1", "'0.\"x\".1" } },
        { "blanks are no separators", " 1 . 2 ", '.', { " 1 ", " 2 " } },
        { "a NUL byte ends the text", std::string("1.0.1.0\0.9", 10), '.', { "1", "0", "1", "0" } },
        // Code page 932: ソ = 83 5C and 表 = 95 5C end in the byte of "\".
        { "trail byte 0x5C is no delimiter", "\x83\x5C\\\x95\x5C", '\\',
            { "\x83\x5C", "\x95\x5C" } },
        { "double-byte characters around dots", "\x83\x5C.\x95\x5C", '.',
            { "\x83\x5C", "\x95\x5C" } },
        { "a lead byte takes the next byte as its second", "\x83.1", '.', { "\x83.1" } },
        { "a lead byte as the last byte", "1.\x83", '.', { "1", "\x83" } },
        { "half-width katakana are single bytes", "\xB1.\xB2\x5C\xDF", '\\',
            { "\xB1.\xB2", "\xDF" } },
        { "half-width katakana as the delimiter",
            "1\xB1"
            "2",
            '\xB1', { "1", "2" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SplitDelimited(c.text, c.delimiter), c.expected);
    }
}

// --- Dates ---------------------------------------------------------------------

TEST(DateText, FormatsTheShortAndTheFullForm)
{
    struct Case {
        const char *label;
        std::time_t time;
        const char *ymd;
        const char *full;
    };
    const Case cases[] = {
        { "afternoon", LocalTime(2007, 3, 9, 14, 5, 26), "2007/03/09", "2007/03/09 14:05:26" },
        { "hour without a leading zero", LocalTime(2007, 3, 9, 9, 5, 7), "2007/03/09",
            "2007/03/09 9:05:07" },
        { "exactly midnight leaves the time off", LocalTime(2007, 3, 9, 0, 0, 0), "2007/03/09",
            "2007/03/09" },
        { "one second past midnight keeps it", LocalTime(2007, 3, 9, 0, 0, 1), "2007/03/09",
            "2007/03/09 0:00:01" },
        { "last second of a year", LocalTime(2007, 12, 31, 23, 59, 59), "2007/12/31",
            "2007/12/31 23:59:59" },
        { "a year below 1000 keeps four digits", LocalTime(999, 1, 2, 12, 0, 0), "0999/01/02",
            "0999/01/02 12:00:00" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FormatDateYMD(c.time), c.ymd);
        EXPECT_EQ(DateTimeToStr(c.time), c.full);
    }
}

TEST(FileAge, RoundsTheLocalSecondsDownToEven)
{
    const TempFolder folder;
    const std::string file = folder.create("program");
    struct Case {
        const char *label;
        std::time_t written;
        long nanoseconds;
        std::time_t expected;
    };
    const Case cases[] = {
        { "even second stays", LocalTime(2007, 3, 9, 14, 5, 26), 0,
            LocalTime(2007, 3, 9, 14, 5, 26) },
        { "odd second rounds down", LocalTime(2007, 3, 9, 14, 5, 27), 0,
            LocalTime(2007, 3, 9, 14, 5, 26) },
        { "fractions are dropped", LocalTime(2007, 3, 9, 14, 5, 27), 999999999,
            LocalTime(2007, 3, 9, 14, 5, 26) },
        { "odd second rounds down to midnight", LocalTime(2007, 3, 9, 0, 0, 1), 0,
            LocalTime(2007, 3, 9, 0, 0, 0) },
        { "odd minute boundary", LocalTime(2007, 3, 9, 23, 59, 59), 0,
            LocalTime(2007, 3, 9, 23, 59, 58) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SetLastWriteTime(file, c.written, c.nanoseconds);
        EXPECT_EQ(FileAge(file), c.expected);
    }

    // Rounded to midnight, the full form shows the date alone.
    SetLastWriteTime(file, LocalTime(2007, 3, 9, 0, 0, 1));
    EXPECT_EQ(DateTimeToStr(*FileAge(file)), "2007/03/09");
}

TEST(FileAge, OnlyARegularFileHasOne)
{
    const TempFolder folder;
    const std::string file = folder.create("program");
    const std::string subfolder = folder.createFolder("folder");
    const std::string link = folder.path() + "/link";
    const std::string broken = folder.path() + "/broken";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink((folder.path() + "/gone").c_str(), broken.c_str()), 0);
    SetLastWriteTime(file, LocalTime(2007, 3, 9, 14, 5, 26));

    struct Case {
        const char *label;
        std::string path;
        bool found;
    };
    const Case cases[] = {
        { "a file", file, true },
        { "a link to a file is followed", link, true },
        { "a folder counts as missing", subfolder, false },
        { "a broken link", broken, false },
        { "no such file", folder.path() + "/gone", false },
        { "empty path", "", false },
        { "a NUL byte cuts no path short", file + std::string(1, '\0') + "x", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FileAge(c.path).has_value(), c.found);
        EXPECT_EQ(GetExeDateText(c.path), c.found ? "2007/03/09" : "");
    }
}

// --- The about box ---------------------------------------------------------------

TEST(ShowVersion, ShowsDateAndFourVersionParts)
{
    const TempFolder folder;
    const std::string program = folder.create("velmaro");
    SetLastWriteTime(program, LocalTime(2007, 3, 9, 14, 5, 27));
    const std::string gone = folder.path() + "/renamed-away";

    struct Case {
        const char *label;
        std::string programPath;
        std::optional<std::string> fileVersion;
        MessageKind kind;
        std::string text;
    };
    const Case cases[] = {
        { "four parts", program, "1.0.1.0", MessageKind::Information,
            "最終更新日 2007/03/09 14:05:26\r\nVersion 1.0.1.0" },
        { "a fifth part is dropped", program, "1.0.1.0.7", MessageKind::Information,
            "最終更新日 2007/03/09 14:05:26\r\nVersion 1.0.1.0" },
        { "an empty part is dropped", program, "1..0.1.0", MessageKind::Information,
            "最終更新日 2007/03/09 14:05:26\r\nVersion 1.0.1.0" },
        { "a quoted part keeps its dot", program, "1.\"0.1\".0.2", MessageKind::Information,
            "最終更新日 2007/03/09 14:05:26\r\nVersion 1.\"0.1\".0.2" },
        { "three parts are the list index error", program, "1.0.1", MessageKind::AppError,
            "リストのインデックスが範囲を超えています (3)" },
        { "an empty value has no part", program, "", MessageKind::AppError,
            "リストのインデックスが範囲を超えています (0)" },
        { "no version value: the short date", program, std::nullopt, MessageKind::Information,
            "最終更新日 2007/03/09\r\nVersion " },
        { "program file gone: neither text", gone, std::nullopt, MessageKind::Information,
            "最終更新日 \r\nVersion " },
        { "program file gone after the version was read", gone, "1.0.1.0", MessageKind::Information,
            "最終更新日 \r\nVersion 1.0.1.0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedDialogs dialogs;
        ShowVersion(dialogs, c.programPath, c.fileVersion);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, c.kind);
        EXPECT_EQ(dialogs.shown[0].text, c.text);
    }
}

TEST(ShowVersion, TheVersionBelongsToTheProgramFile)
{
    const TempFolder folder;
    EXPECT_EQ(GetFileVersionText(folder.create("velmaro")), "1.0.1.0");
    EXPECT_EQ(GetFileVersionText(folder.path() + "/gone"), std::nullopt);
    EXPECT_EQ(GetFileVersionText(folder.createFolder("folder")), std::nullopt);
}

TEST(ShowVersion, DescribesTheRunningExecutable)
{
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty());
    EXPECT_TRUE(fs::equivalent(program, "/proc/self/exe"));
    EXPECT_EQ(ProgramFolder(), program.substr(0, program.rfind('/') + 1));

    const auto age = FileAge(program);
    ASSERT_TRUE(age.has_value());
    ScriptedDialogs dialogs;
    ShowVersion(dialogs);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.shown[0].text, "最終更新日 " + DateTimeToStr(*age) + "\r\nVersion 1.0.1.0");
}

TEST(ProgramFolder, KeepsEverythingUpToTheLastSlash)
{
    struct Case {
        const char *label;
        const char *path;
        const char *folder;
    };
    const Case cases[] = {
        { "installed program", "/usr/bin/velmaro", "/usr/bin/" },
        { "program at the root", "/velmaro", "/" },
        { "deleted program", "/opt/v/velmaro (deleted)", "/opt/v/" },
        { "trail byte 0x5C is no separator", "/opt/\x83\x5C/velmaro", "/opt/\x83\x5C/" },
        { "no slash", "velmaro", "" },
        { "empty path", "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ProgramFolder(c.path), c.folder);
    }
}

// --- The help command ----------------------------------------------------------

class LookHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedDirectory = fs::current_path();
        fs::current_path(m_currentDirectory.path());
    }
    void TearDown() override { fs::current_path(m_savedDirectory); }

    // Runs the command and returns the paths that it asked the viewer to show;
    // the viewer answers \p readable.
    std::vector<std::string> lookHelp(const std::string &programFolder, bool readable = true)
    {
        std::vector<std::string> shown;
        LookHelp(
            m_dialogs,
            [&](const std::string &path) {
                shown.push_back(path);
                return readable;
            },
            programFolder);
        return shown;
    }

    TempFolder m_program;
    TempFolder m_currentDirectory; // stands for a folder an execution moved into
    ScriptedDialogs m_dialogs;

private:
    fs::path m_savedDirectory;
};

TEST_F(LookHelpTest, ShowsOnlyTheHelpFileBesideTheProgram)
{
    enum class Beside { Nothing, File, Folder, BrokenLink, LinkToFile, Fifo };
    struct Case {
        const char *label;
        Beside beside;
        bool inCurrentDirectory;
        std::string programFolder; // "<program>" stands for the program's folder
        bool shows;
    };
    const Case cases[] = {
        { "beside the program", Beside::File, false, "<program>/", true },
        { "beside the program, folder given without its slash", Beside::File, false, "<program>",
            true },
        { "beside the program and in the current directory", Beside::File, true, "<program>/",
            true },
        { "a link to the file beside the program", Beside::LinkToFile, false, "<program>/", true },
        { "only in the current directory", Beside::Nothing, true, "<program>/", false },
        { "a folder named Velmaro.chm", Beside::Folder, false, "<program>/", false },
        { "a folder beside, a file in the current directory", Beside::Folder, true, "<program>/",
            false },
        { "a broken link named Velmaro.chm", Beside::BrokenLink, false, "<program>/", false },
        { "a named pipe called Velmaro.chm", Beside::Fifo, false, "<program>/", false },
        { "program folder unknown", Beside::Nothing, true, "", false },
        { "relative program folder", Beside::Nothing, true, "./", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder program;
        const std::string help = program.path() + "/Velmaro.chm";
        switch (c.beside) {
        case Beside::Nothing:
            break;
        case Beside::File:
            program.create("Velmaro.chm");
            break;
        case Beside::Folder:
            program.createFolder("Velmaro.chm");
            break;
        case Beside::BrokenLink:
            ASSERT_EQ(::symlink((program.path() + "/gone.chm").c_str(), help.c_str()), 0);
            break;
        case Beside::LinkToFile:
            ASSERT_EQ(::symlink(program.create("real.chm").c_str(), help.c_str()), 0);
            break;
        case Beside::Fifo:
            ASSERT_EQ(::mkfifo(help.c_str(), 0600), 0);
            break;
        }
        std::error_code ignored;
        fs::remove(m_currentDirectory.path() + "/Velmaro.chm", ignored);
        if (c.inCurrentDirectory)
            m_currentDirectory.create("Velmaro.chm");
        std::string folder = c.programFolder;
        if (folder.rfind("<program>", 0) == 0)
            folder.replace(0, 9, program.path());

        m_dialogs.shown.clear();
        const std::vector<std::string> shown = lookHelp(folder);
        if (c.shows) {
            EXPECT_EQ(shown, std::vector<std::string> { help });
            EXPECT_TRUE(m_dialogs.shown.empty());
        } else {
            EXPECT_TRUE(shown.empty());
            ASSERT_EQ(m_dialogs.shown.size(), 1u);
            EXPECT_EQ(m_dialogs.shown[0].kind, MessageKind::Warning);
            EXPECT_EQ(m_dialogs.shown[0].text, "Velmaro.chmが見つかりません");
        }
    }
}

TEST_F(LookHelpTest, WarnsWhenTheFileIsNoReadableHelpFile)
{
    m_program.create("Velmaro.chm");
    const std::vector<std::string> shown = lookHelp(m_program.path() + "/", false);
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(m_dialogs.shown[0].text, HelpUnreadableMessage);
}

TEST_F(LookHelpTest, HandsOverTheExactBytesOfAFolderNameThatIsNotUtf8)
{
    // ソ in code page 932, a folder name left behind by an old archive.
    const std::string folder = m_program.createFolder("\x83\x5C");
    std::ofstream(folder + "/Velmaro.chm") << "x";

    EXPECT_EQ(lookHelp(folder + "/"), std::vector<std::string> { folder + "/Velmaro.chm" });
    EXPECT_TRUE(m_dialogs.shown.empty());
}

} // namespace
} // namespace velmaro
