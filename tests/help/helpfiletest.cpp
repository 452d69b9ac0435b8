// The help file as built: compiled beside the program, with every page in its
// table of contents, in code page 932, and describing the program's messages;
// and the reader of the help window, on the built file and damaged copies.

#include "help/aboutcommands.h"
#include "help/chmfile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helpdamage.h"
#include "helpfixture.h"
#include "model/encoding.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"

namespace velmaro {
namespace {

namespace fs = std::filesystem;

class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string_view(VELMARO_HELP_CHM).empty())
            GTEST_SKIP() << "chmcmd was not found when the build was configured: no help file";
    }

    static std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    static std::string staged(const std::string &name)
    {
        return read(fs::path(VELMARO_HELP_STAGE) / name);
    }

    // The help command on the help file in \p folder, read by the reader:
    // the warning of a file that cannot be read, alone.
    static void expectUnreadableWarning(const test::TempFolder &folder)
    {
        test::ScriptedDialogs dialogs;
        LookHelp(
            dialogs, [](const std::string &path) { return ChmFile::open(path) != nullptr; },
            folder.path() + "/");
        EXPECT_EQ(dialogs.shown,
            (std::vector<test::ShownBox> {
                { MessageKind::Warning, std::string(HelpUnreadableMessage) } }));
    }

    // The files of the project's [FILES] section, in order.
    static std::vector<std::string> projectFiles()
    {
        std::istringstream project(staged("Velmaro.hhp"));
        std::vector<std::string> files;
        bool inFiles = false;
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
    ASSERT_GE(chm.size(), 0x38u) << VELMARO_HELP_CHM;
    EXPECT_EQ(chm.substr(0, 4), "ITSF");
    // The header's two GUIDs, {7C01FD10-...} and {7C01FD11-...}: chmcmd writes
    // the first twice, and the build mends the second.
    const std::string guid("\xfd\x01\x7c\xaa\x7b\xd0\x11\x9e\x0c\x00\xa0\xc9\x22\xe6\xec", 15);
    EXPECT_EQ(chm.substr(0x18, 16), '\x10' + guid);
    EXPECT_EQ(chm.substr(0x28, 16), '\x11' + guid);

    // Tests are built into the program's output folder, so the command's own
    // lookup must find the built file, and the reader must take it.
    test::ScriptedDialogs dialogs;
    std::string shown;
    LookHelp(dialogs, [&](const std::string &path) {
        shown = path;
        return ChmFile::open(path) != nullptr;
    });
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(fs::equivalent(shown, VELMARO_HELP_CHM));
}

TEST_F(HelpFileTest, ReadsItsTitleContentsAndPages)
{
    const auto file = ChmFile::open(VELMARO_HELP_CHM);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title(), QStringLiteral("Velmaro ヘルプ"));
    EXPECT_EQ(file->defaultTopic(), "/index.html");
    EXPECT_EQ(file->defaultCharset(), "windows-31j");

    struct Page {
        const char *title; // as the contents show it, and the page's heading
        const char *file;
        int depth;
    };
    const Page pages[] = {
        { "Velmaro について", "index.html", 0 },
        { "画面の見かた", "screen.html", 0 },
        { "ファイル名と文字の数え方", "names.html", 0 },
        { "新しい名前を作るタブ", nullptr, 0 },
        { "「追加」タブ", "insert.html", 1 },
        { "「削除」タブ", "delete.html", 1 },
        { "「前後入替」タブ", "swap.html", 1 },
        { "「置換」タブ", "replace.html", 1 },
        { "「全角/半角」タブ", "width.html", 1 },
        { "「大文字/小文字」タブ", "case.html", 1 },
        { "「検索」タブ", "search.html", 1 },
        { "「連番」タブ", "number.html", 1 },
        { "「実行」とメッセージ", "exec.html", 0 },
        { "「元に戻す」", "undo.html", 0 },
        { "キーボード操作", "keyboard.html", 0 },
    };
    const std::vector<ContentsEntry> &contents = file->contents();
    ASSERT_EQ(contents.size(), std::size(pages));
    const std::vector<std::string> files = projectFiles();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const Page &page = pages[i];
        SCOPED_TRACE(page.title);
        const ContentsEntry &entry = contents[i];
        EXPECT_EQ(entry.name, QString::fromUtf8(page.title));
        EXPECT_EQ(entry.depth, page.depth);
        if (!page.file) {
            EXPECT_EQ(entry.local, "");
            continue;
        }
        EXPECT_EQ(entry.local, std::string("/") + page.file);
        EXPECT_NE(std::find(files.begin(), files.end(), page.file), files.end());

        // The page is stored in code page 932 and reads as Japanese text.
        const auto bytes = file->read(entry.local);
        ASSERT_TRUE(bytes);
        EXPECT_FALSE(IsValidUtf8(*bytes));
        const QString text = file->decodePage(*bytes);
        EXPECT_TRUE(text.contains(QStringLiteral("<h1>") + entry.name + QStringLiteral("</h1>")));
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    }
    EXPECT_TRUE(file->read("style.css"));
    EXPECT_FALSE(file->read("/missing.html"));
}

TEST_F(HelpFileTest, ReadsEachObjectOnceAndOnlyWhenAskedFor)
{
    const auto file = ChmFile::open(VELMARO_HELP_CHM);
    ASSERT_TRUE(file);
    // Opening reads #SYSTEM, the contents and the first page, no more.
    EXPECT_EQ(file->objectsRead(), 3u);
    std::set<std::string> pages;
    for (const ContentsEntry &entry : file->contents()) {
        if (!entry.local.empty())
            pages.insert(entry.local.substr(0, entry.local.find('#')));
    }
    ASSERT_TRUE(pages.count(file->defaultTopic()));
    // Every page asked for twice, in either case: read once each, the first
    // page not again.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string &page : pages) {
            std::string upper = page;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
            EXPECT_TRUE(file->read(page)) << page;
            EXPECT_TRUE(file->read(upper)) << upper;
        }
    }
    EXPECT_EQ(file->objectsRead(), 3u + pages.size() - 1);
    // A name the file does not hold reads nothing.
    EXPECT_FALSE(file->read("/missing.html"));
    EXPECT_EQ(file->objectsRead(), 3u + pages.size() - 1);
}

// Damaged copies that a reader must survive. Each is refused, with the
// warning, or opens; then every object reads as the sound file has it or not
// at all (and a page that does not read gets the warning when it is shown),
// never as other bytes. Damage that leaves nothing to read is always
// refused; damage in parts the reader can do without never is.
TEST_F(HelpFileTest, HandDamagedCopiesAreRefusedOrReadAsTheSoundFile)
{
    const std::string chm = read(VELMARO_HELP_CHM);
    const auto sound = ChmFile::open(VELMARO_HELP_CHM);
    ASSERT_TRUE(sound);
    const std::vector<test::DamagedCopy> copies = test::DamagedCopies(chm);
    ASSERT_FALSE(copies.empty());
    const std::set<std::string> refused = {
        "second-guid-as-chmcmd-writes-it",
        "cut-in-half-header-mended",
        "directory-offset-past-the-end",
        "chunk-size-zero",
        "reset-interval-zero",
        "window-size-zero",
        "window-size-huge",
        "compressed-data-zeroed",
    };
    const std::set<std::string> opened = { "version-99", "first-chunk-free-space-huge" };
    const test::TempFolder folder;
    for (const test::DamagedCopy &copy : copies) {
        SCOPED_TRACE(copy.label);
        const std::string path = folder.create("Velmaro.chm", copy.bytes);
        const auto file = ChmFile::open(path);
        if (refused.count(copy.label)) {
            EXPECT_FALSE(file);
        }
        if (opened.count(copy.label)) {
            EXPECT_TRUE(file);
        }
        if (!file) {
            expectUnreadableWarning(folder);
            continue;
        }
        for (const std::string &object : file->objectPaths()) {
            const auto bytes = file->read(object);
            if (!bytes)
                continue;
            // #SYSTEM is where some of the damage lies.
            if (object == "/#SYSTEM")
                EXPECT_EQ(bytes->size(), sound->read(object)->size());
            else
                EXPECT_EQ(*bytes, *sound->read(object)) << object;
        }
        if (opened.count(copy.label)) {
            for (const std::string &object : sound->objectPaths())
                EXPECT_TRUE(file->read(object)) << object;
        }
    }
}

// Help files of the tests' own, as someone could put beside the program: the
// reader opens those it can show and bounds what they cost.
TEST_F(HelpFileTest, HostileContentsAreBounded)
{
    const std::string page = "<html><body><h1>x</h1></body></html>";
    const std::string big = "<html><body>" + std::string(200'000, 'x') + "</body></html>";
    std::string contents = "<ul>" + test::CompiledHelpFile::entry("first", "index.html");
    // 2,000 entries naming one large page, and one naming a page that is not
    // in the file: opening reads neither.
    for (int i = 0; i < 2'000; ++i)
        contents += test::CompiledHelpFile::entry("big", "big.html");
    contents += test::CompiledHelpFile::entry("missing", "missing.html");
    // 6,000 lists deep.
    for (int i = 0; i < 6'000; ++i)
        contents += "<ul>" + test::CompiledHelpFile::entry("deep", "index.html");
    ASSERT_LE(contents.size(), ChmFile::MaxContentsFileSize);
    const test::CompiledHelpFile help(
        { { "index.html", page }, { "big.html", big }, { "contents.hhc", contents } });
    if (help.path().empty())
        GTEST_SKIP() << "no chmcmd";

    const auto file = ChmFile::open(help.path());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->objectsRead(), 3u);
    ASSERT_EQ(file->contents().size(), 1u + 2'000 + 1 + 6'000);
    int deepest = 0;
    for (const ContentsEntry &entry : file->contents())
        deepest = std::max(deepest, entry.depth);
    EXPECT_EQ(deepest, MaxContentsDepth);
    for (const ContentsEntry &entry : file->contents()) {
        if (entry.local == "/big.html") {
            const auto bytes = file->read(entry.local);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(bytes->size(), big.size());
        } else if (entry.local == "/missing.html") {
            EXPECT_FALSE(file->read(entry.local));
        }
    }
    EXPECT_EQ(file->objectsRead(), 4u);
}

TEST_F(HelpFileTest, AContentsFileTooLargeToBeOursIsRefused)
{
    std::string contents = "<ul>";
    while (contents.size() <= ChmFile::MaxContentsFileSize)
        contents += test::CompiledHelpFile::entry("x", "index.html");
    const test::CompiledHelpFile help(
        { { "index.html", "<html><body>x</body></html>" }, { "contents.hhc", contents } });
    if (help.path().empty())
        GTEST_SKIP() << "no chmcmd";
    EXPECT_FALSE(ChmFile::open(help.path()));
}

// \p chm with the file size in its header set to its own size, as though it
// had been written that short.
std::string withDeclaredSize(std::string chm)
{
    // The header's first section lies at the offset stored at 0x38; the size
    // is its third field.
    const auto place = static_cast<unsigned char>(chm[0x38]);
    for (int i = 0; i < 8; ++i)
        chm[place + 8 + i] = static_cast<char>((chm.size() >> (8 * i)) & 0xff);
    return chm;
}

TEST_F(HelpFileTest, DamagedCopiesAreRefusedWithAWarning)
{
    const std::string chm = read(VELMARO_HELP_CHM);
    struct Case {
        const char *label;
        std::string bytes;
    };
    const Case cases[] = {
        { "empty", "" },
        { "the signature alone", chm.substr(0, 4) },
        { "the headers alone", chm.substr(0, 0x60) },
        { "cut after a tenth", chm.substr(0, chm.size() / 10) },
        { "cut in the middle", chm.substr(0, chm.size() / 2) },
        { "cut short of its end", chm.substr(0, chm.size() - 64) },
        { "cut in the middle, its header mended to match",
            withDeclaredSize(chm.substr(0, chm.size() / 2)) },
        { "zeros of the same size", std::string(chm.size(), '\0') },
        { "an HTML page", "<html><body>ヘルプ</body></html>" },
        { "a PNG picture", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'x') },
    };
    const test::TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(ChmFile::open(folder.create("Velmaro.chm", c.bytes)));

        expectUnreadableWarning(folder);
    }
}

TEST_F(HelpFileTest, PagesAreCodePage932AndTheirLinksResolve)
{
    const std::vector<std::string> files = projectFiles();
    const std::set<std::string> known(files.begin(), files.end());
    for (const std::string &file : files) {
        if (!file.ends_with(".html"))
            continue;
        SCOPED_TRACE(file);
        const std::string page = staged(file);
        EXPECT_NE(page.find("charset=windows-31j"), std::string::npos);
        EXPECT_EQ(page.find("charset=UTF-8"), std::string::npos);
        EXPECT_EQ(page.find("@VELMARO_VERSION@"), std::string::npos);
        // Japanese text in code page 932 is never valid UTF-8.
        EXPECT_FALSE(IsValidUtf8(page));

        for (std::size_t at = page.find("href=\""); at != std::string::npos;
             at = page.find("href=\"", at + 1)) {
            const std::size_t begin = at + 6;
            std::string target = page.substr(begin, page.find('"', begin) - begin);
            target = target.substr(0, target.find('#'));
            if (target.empty())
                continue;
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
        { "exec.html", "変更する内容がありません" },
        { "exec.html", "操作のできないフォルダです" },
        { "exec.html", "ファイル名には使用できません" },
        { "exec.html", "ファイル名が長すぎます" },
        { "exec.html", "ファイル名が重複しています" },
        { "exec.html", "実行しますか？" },
        { "exec.html", "行目の変換に失敗しました" },
        { "exec.html", "完了しました" },
        { "exec.html", "ファイルが見つかりません." },
        { "exec.html", "ファイル名の指定が間違っています." },
        { "exec.html", "ファイルへのアクセスが拒否されました." },
        { "exec.html", "I/O エラー (n)" },
        { "undo.html", "実行前に戻しますか？" },
        { "undo.html", "の戻しに失敗しました" },
        { "undo.html", "元に戻しました" },
        { "insert.html", "ファイル名には使用できません" },
        { "replace.html", "ファイル名には使用できません" },
        { "index.html", "Velmaro.chmが見つかりません" },
        { "index.html", "Velmaro.chmを開けません" },
        { "index.html", "Version 1.0.1.0" },
    };
    for (const Message &message : messages) {
        SCOPED_TRACE(std::string(message.file) + ": " + message.text);
        EXPECT_NE(staged(message.file).find(Utf8ToCp932Lossy(message.text)), std::string::npos);
    }
}

// The undo's order, which the renaming tests pin, is said where users read.
TEST_F(HelpFileTest, TheUndoPageSaysInWhichOrderItRenamesBack)
{
    const std::string page = staged("undo.html");
    const char *const sayings[] = {
        "<h2>戻す順番</h2>",
        "一覧の最後の行から、最初の行に向かって戻します",
        "そのファイルが名前を空けてから戻します",
        "直前の実行で実際に名前が変わったファイルだけです",
        "まず 2 行目の <code>a</code> を <code>b</code> に戻して名前 <code>a</code> を空け",
    };
    for (const char *saying : sayings) {
        SCOPED_TRACE(saying);
        EXPECT_NE(page.find(Utf8ToCp932Lossy(saying)), std::string::npos);
    }
}

} // namespace
} // namespace velmaro
