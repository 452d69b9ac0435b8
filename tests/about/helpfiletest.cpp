// The help file as built: compiled beside the program, with every page in its
// table of contents, in code page 932, and describing the program's messages.

#include "aboutcommands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encoding.h"

namespace velmaro {
namespace {

namespace fs = std::filesystem;

// The tests draw on two places: the compiled help file, and the stage folder with the project file
// and pages it is made from. The helpers return raw bytes, since the pages are not in UTF-8.
class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The build passes an empty path when it has no help compiler. Skipping in SetUp keeps the
        // test bodies from running at all.
        if (std::string_view(VELMARO_HELP_CHM).empty())
            GTEST_SKIP() << "chmcmd was not found when the build was configured: no help file";
    }

    static std::string read(const fs::path &path)
    {
        // A file that cannot be opened gives an empty string instead of an error, so the callers
        // have to notice it through a size check or a search that fails.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::string staged(const std::string &name)
    {
        return read(fs::path(VELMARO_HELP_STAGE) / name);
    }

    // The files of the project's [FILES] section, in order.
    static std::vector<std::string> projectFiles()
    {
        std::istringstream project(staged("Velmaro.hhp"));
        std::vector<std::string> files;
        bool inFiles = false;
        // Lines are split at "\n", so a "\r" from a Windows line ending must be removed first, or
        // "[FILES]\r" would not match. A line that starts with "[" opens a new section and ends
        // the list unless it is [FILES] itself.
        for (std::string line; std::getline(project, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line.front() == '[')
                inFiles = line == "[FILES]";
            else if (inFiles && !line.empty())
                files.push_back(line);
        }
        return files;
    }
};

TEST_F(HelpFileTest, IsCompiledBesideTheProgramAndFoundByTheHelpCommand)
{
    const std::string chm = read(VELMARO_HELP_CHM);
    ASSERT_GE(chm.size(), 4u) << VELMARO_HELP_CHM;
    EXPECT_EQ(chm.substr(0, 4), "ITSF");

    // Tests are built into the program's output folder, so the command's own
    // lookup must find the built file.
    struct CountingDialogs final : Dialogs {
        int boxes = 0;
        bool show(MessageKind, const std::string &) override
        {
            ++boxes;
            return true;
        }
    } dialogs;
    QUrl opened;
    LookHelp(dialogs, [&](const QUrl &url) { opened = url; return true; });
    EXPECT_EQ(dialogs.boxes, 0);
    EXPECT_TRUE(fs::equivalent(opened.toLocalFile().toStdString(), VELMARO_HELP_CHM));
}

TEST_F(HelpFileTest, TableOfContentsHoldsEveryPage)
{
    struct Page {
        const char *title; // as the contents show it
        const char *file;
    };
    const Page pages[] = {
        {"Velmaro について", "index.html"},
        {"画面の見かた", "screen.html"},
        {"ファイル名と文字の数え方", "names.html"},
        {"「追加」タブ", "insert.html"},
        {"「削除」タブ", "delete.html"},
        {"「前後入替」タブ", "swap.html"},
        {"「置換」タブ", "replace.html"},
        {"「全角/半角」タブ", "width.html"},
        {"「大文字/小文字」タブ", "case.html"},
        {"「検索」タブ", "search.html"},
        {"「実行」とメッセージ", "exec.html"},
        {"「元に戻す」", "undo.html"},
        {"キーボード操作", "keyboard.html"},
    };
    const std::string contents = staged("Velmaro.hhc");
    const std::string chm = read(VELMARO_HELP_CHM);
    const std::vector<std::string> files = projectFiles();
    for (const Page &page : pages) {
        SCOPED_TRACE(page.file);
        // The title in code page 932, directly followed by its page.
        const std::string entry = Utf8ToCp932Lossy(std::string("<param name=\"Name\" value=\"")
                                                   + page.title + "\">");
        const std::size_t at = contents.find(entry);
        ASSERT_NE(at, std::string::npos);
        const std::string local = std::string("<param name=\"Local\" value=\"") + page.file + "\">";
        EXPECT_EQ(contents.find(local, at), contents.find_first_not_of(" \r\n", at + entry.size()));
        EXPECT_NE(std::find(files.begin(), files.end(), page.file), files.end());
        // A compiled help file keeps its directory of file names uncompressed.
        EXPECT_NE(chm.find(std::string("/") + page.file), std::string::npos);
    }
}

TEST_F(HelpFileTest, PagesAreCodePage932AndTheirLinksResolve)
{
    const std::vector<std::string> files = projectFiles();
    const std::set<std::string> known(files.begin(), files.end());
    for (const std::string &file : files) {
        // The project may list other files, such as a style sheet, which have no links or charset
        // line to check.
        if (!file.ends_with(".html"))
            continue;
        SCOPED_TRACE(file);
        const std::string page = staged(file);
        EXPECT_NE(page.find("charset=windows-31j"), std::string::npos);
        EXPECT_EQ(page.find("charset=UTF-8"), std::string::npos);
        // This placeholder must have been replaced by the real version by the time the page was
        // staged.
        EXPECT_EQ(page.find("@VELMARO_VERSION@"), std::string::npos);
        // Japanese text in code page 932 is never valid UTF-8.
        EXPECT_FALSE(IsValidUtf8(page));

        for (std::size_t at = page.find("href=\""); at != std::string::npos;
             at = page.find("href=\"", at + 1)) {
            // 6 is the length of the text searched for, so this is the first byte of the target.
            const std::size_t begin = at + 6;
            // The quote and "#" lie below 0x40, where no second byte of code page 932 falls, so a
            // search by bytes cannot stop inside a Japanese character.
            std::string target = page.substr(begin, page.find('"', begin) - begin);
            // "exec.html#errors" is checked as "exec.html". A link such as "#top" leaves nothing
            // and is skipped, as it stays on its own page.
            target = target.substr(0, target.find('#'));
            if (target.empty())
                continue;
            // A target must be spelled exactly as in the project's list, so a link to an outside
            // address would be reported as broken too.
            EXPECT_TRUE(known.count(target)) << "broken link to " << target;
        }
    }
}

TEST_F(HelpFileTest, DescribesEveryMessageOfTheCommands)
{
    struct Message {
        const char *file;
        const char *text;
    };
    const Message messages[] = {
        {"exec.html", "変更する内容がありません"},
        {"exec.html", "操作のできないフォルダです"},
        {"exec.html", "ファイル名には使用できません"},
        {"exec.html", "ファイル名が長すぎます"},
        {"exec.html", "ファイル名が重複しています"},
        {"exec.html", "実行しますか？"},
        {"exec.html", "行目の変換に失敗しました"},
        {"exec.html", "完了しました"},
        {"exec.html", "ファイルが見つかりません."},
        {"exec.html", "ファイル名の指定が間違っています."},
        {"exec.html", "ファイルへのアクセスが拒否されました."},
        {"exec.html", "I/O エラー (n)"},
        {"undo.html", "実行前に戻しますか？"},
        {"undo.html", "の戻しに失敗しました"},
        {"undo.html", "元に戻しました"},
        {"insert.html", "ファイル名には使用できません"},
        {"replace.html", "ファイル名には使用できません"},
        {"index.html", "Velmaro.chmが見つかりません"},
        {"index.html", "Version 1.0.1.0"},
    };
    for (const Message &message : messages) {
        SCOPED_TRACE(std::string(message.file) + ": " + message.text);
        EXPECT_NE(staged(message.file).find(Utf8ToCp932Lossy(message.text)), std::string::npos);
    }
}

} // namespace
} // namespace velmaro
