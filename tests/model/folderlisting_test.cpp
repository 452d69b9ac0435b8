#include "model/folderlisting.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "model/direntries.h"
#include "model/encoding.h"
#include "model/renamelist.h"
#include "support/tempfolder.h"
#include "support/unprivileged.h"

namespace velmaro {
namespace {

// A unique folder per test, filled with names given as exact bytes.
class FolderListingTest : public ::testing::Test {
protected:
    std::string path(const std::string &name) const { return m_folder.pathOf(name); }
    void touch(const std::string &name, const std::string &content = {}) const
    {
        m_folder.create(name, content);
    }
    void makeDir(const std::string &name) const { m_folder.createFolder(name); }
    void link(const std::string &target, const std::string &name) const
    {
        m_folder.createLink(target, name);
    }

    test::TempFolder m_folder;
    // Must stay declared below m_folder: members are initialised in the order of their
    // declaration, and this one asks m_folder for its path.
    const std::string m_dir = m_folder.path();
};

// Keeps the order of the entries, so that one comparison with an expected list checks both which
// files were listed and how they were sorted.
std::vector<std::string> ShownNames(const std::vector<FileEntry> &files)
{
    std::vector<std::string> names;
    for (const FileEntry &file : files)
        names.push_back(file.name);
    return names;
}

TEST_F(FolderListingTest, FilesInNameOrderWithoutSubFolders)
{
    touch("b.txt");
    touch("a.txt");
    makeDir("c");
    const std::vector<FileEntry> files = ListFolder(m_dir);
    EXPECT_EQ(ShownNames(files), (std::vector<std::string> { "a.txt", "b.txt" }));
    // An empty disk name means that the file has the shown name on disk too; RenameList::diskName
    // then falls back to the shown name.
    for (const FileEntry &file : files)
        EXPECT_EQ(file.disk, "") << file.name;

    RenameList list;
    list.load(files);
    // Row 0 holds no file but is counted, so two files make a count of 3 and sit in rows 1 and 2.
    ASSERT_EQ(list.rowCount(), 3);
    for (int row = 1; row <= 2; ++row) {
        EXPECT_TRUE(list.isChecked(row));
        EXPECT_EQ(list.cell(RenameList::ColNewName, row), "");
    }
}

TEST_F(FolderListingTest, LinksToFoldersSkippedOtherLinksListed)
{
    makeDir("real");
    touch("file.txt");
    // A relative target is resolved from the folder the link is in, not from the working
    // directory, so this link and the absolute one below lead to the same folder. The links
    // "broken" and "loop" cannot be followed to anything, so they count as files and are listed.
    link("real", "dirlink");
    link(m_dir + "/real", "absolute-dirlink");
    link("file.txt", "filelink");
    link("nowhere", "broken");
    link("loop", "loop");
    EXPECT_EQ(ShownNames(ListFolder(m_dir)),
        (std::vector<std::string> { "broken", "file.txt", "filelink", "loop" }));
}

TEST_F(FolderListingTest, HiddenFilesSkipped)
{
    touch(".dot");
    // The list mixes LF and CRLF line ends, an empty line and a name that no file has. Only whole
    // names match: "secret.txt" hides that file but not "secret.txt.bak".
    touch(".hidden", "secret.txt\nwindows.txt\r\n\nmissing.txt\n");
    touch("secret.txt");
    touch("windows.txt");
    touch("secret.txt.bak");
    touch("shown.txt");
    EXPECT_EQ(ShownNames(ListFolder(m_dir)),
        (std::vector<std::string> { "secret.txt.bak", "shown.txt" }));
}

TEST_F(FolderListingTest, HiddenListThatIsNoRegularFileIsIgnored)
{
    // A named pipe that nobody writes would block a plain open for good.
    ASSERT_EQ(mkfifo(path(".hidden").c_str(), 0600), 0);
    touch("a.txt");
    EXPECT_EQ(ShownNames(ListFolder(m_dir)), (std::vector<std::string> { "a.txt" }));
}

TEST_F(FolderListingTest, NamesShowInCodePage932AndKeepTheirBytesOnDisk)
{
    struct Case {
        const char *label;
        std::string disk;
        std::string shown;
    };
    const Case cases[] = {
        { "legacy Shift-JIS hyo", "\x95\x5C\x8E\xA6.txt", "\x95\x5C\x8E\xA6.txt" },
        { "UTF-8 hyo", "表示.txt", "\x95\x5C\x8E\xA6.txt" },
        { "legacy Shift-JIS so", "\x83\x5C.txt", "\x83\x5C.txt" },
        { "UTF-8 so", "ソ.txt", "\x83\x5C.txt" },
        { "UTF-8 full-width minus, trail 7C", "－.txt", "\x81\x7C.txt" },
        { "emoji", "😀.txt", Utf8ToCp932Lossy("😀.txt") },
        { "backslash and colon listed whole", "C:\\data\\report.txt", "C:\\data\\report.txt" },
        { "half-width katakana", "ｱ.txt", "\xB1.txt" },
        { "valid in neither", "\xFF\xFE.txt", "??.txt" },
        { "control code beside kanji", "表\x1A.txt", "\x95\x5C\x1A.txt" },
    };
    for (const Case &c : cases)
        touch(c.disk);

    const std::vector<FileEntry> files = ListFolder(m_dir);
    // Names that show alike must not be merged: the first two cases are different files with the
    // same shown name, and both have to be in the list.
    ASSERT_EQ(files.size(), std::size(cases));
    RenameList list;
    list.load(files);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Row 0 never holds a file, so 0 can stand for "not found". The search goes by the bytes
        // on disk because the shown name is not unique among the cases.
        int found = 0;
        for (int row = 1; row < list.rowCount(); ++row) {
            if (list.diskName(row) == c.disk)
                found = row;
        }
        ASSERT_NE(found, 0);
        EXPECT_EQ(list.cell(RenameList::ColName, found), c.shown);
        EXPECT_TRUE(IsValidUtf8(Cp932ToUtf8Lossy(list.cell(RenameList::ColName, found))));
        // Only a name with a "?" for what it could not read is inexact.
        EXPECT_EQ(list.hasExactName(found), c.shown.find('?') == std::string::npos);
    }
    EXPECT_EQ(Cp932ToUtf8Lossy("\x95\x5C\x8E\xA6.txt"), "表示.txt");
}

TEST_F(FolderListingTest, NaturalCaseInsensitiveOrder)
{
    // Runs of digits compare as numbers, so file2 comes before file10, and "banana" sorts before
    // "File1" because case is ignored. The kana sort by character: by bytes on disk the UTF-8 い,
    // which starts with E3, would come after both legacy names, which start with 82.
    const std::vector<std::string> expected = {
        "Apple.txt", "banana.txt", "cherry.txt", "File1.txt", "file2.txt", "file10.txt",
        "\x82\xA0.txt", // あ, legacy Shift-JIS on disk
        "\x82\xA2.txt", // い, UTF-8 on disk
        "\x82\xA4.txt", // う, legacy Shift-JIS on disk
    };
    for (const char *name : { "file10.txt", "file2.txt", "File1.txt", "cherry.txt", "banana.txt",
             "Apple.txt", "\x82\xA4.txt", "い.txt", "\x82\xA0.txt" })
        touch(name);
    EXPECT_EQ(ShownNames(ListFolder(m_dir)), expected);
}

TEST_F(FolderListingTest, ThousandFilesInNumberOrder)
{
    // Created from the highest number down, so that a listing in order of creation cannot pass.
    // Plain byte order would fail as well, since it puts f10.txt before f2.txt.
    for (int i = 1000; i >= 1; --i)
        touch("f" + std::to_string(i) + ".txt");
    RenameList list;
    list.load(ListFolder(m_dir));
    ASSERT_EQ(list.rowCount(), 1001);
    for (int row = 1; row <= 1000; ++row)
        ASSERT_EQ(list.cell(RenameList::ColName, row), "f" + std::to_string(row) + ".txt");
}

TEST_F(FolderListingTest, UnreadableFoldersGiveNoFiles)
{
    touch("file.txt");
    makeDir("only-folders");
    makeDir("only-folders/sub");
    ASSERT_EQ(close(open(path("only-folders/.hidden-file").c_str(), O_WRONLY | O_CREAT, 0600)), 0);
    makeDir("vanished");
    ASSERT_EQ(rmdir(path("vanished").c_str()), 0);

    const struct {
        const char *label;
        std::string path;
    } cases[] = {
        { "empty path", "" },
        { "missing folder", path("missing") },
        { "folder that vanished", path("vanished") },
        { "regular file", path("file.txt") },
        { "folders and hidden files only", path("only-folders") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<FileEntry> files = ListFolder(c.path);
        EXPECT_TRUE(files.empty());
        RenameList list;
        list.load(files);
        EXPECT_EQ(list.rowCount(), 2);
        EXPECT_EQ(list.cell(RenameList::ColCheck, 1), "1");
        EXPECT_EQ(list.cell(RenameList::ColName, 1), "");
    }
}

// The super-user reads any folder whatever its mode, so as root (as in CI)
// the listing runs as the unprivileged user "nobody". Beside the locked
// folder, one that such a user may read lists its file, so the empty list
// comes from the mode and not from a folder out of the user's reach.
TEST_F(FolderListingTest, FolderItsUserMayNotReadGivesNoFiles)
{
    makeDir("open");
    touch("open/a.txt");
    makeDir("locked");
    touch("locked/a.txt");
    ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("open").c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("locked").c_str(), 0), 0);

    const test::UnprivilegedRun run = test::RunUnprivileged([this]() -> std::string {
        if (const std::size_t n = ListFolder(path("open")).size(); n != 1)
            return "the readable folder lists " + std::to_string(n) + " files, not 1"
                + " (can every user reach " + m_dir + "?)";
        if (const std::size_t n = ListFolder(path("locked")).size(); n != 0)
            return "the unreadable folder lists " + std::to_string(n) + " files";
        return {};
    });
    if (!run.ran)
        GTEST_SKIP() << "no unprivileged user to list the folder as: " << run.whyNot;
    EXPECT_EQ(run.failure, "");
}

TEST(SortFolderFilesTest, FilesShowingTheSameCharactersKeepOneOrderWhateverTheFolderGives)
{
    // A legacy name, its UTF-8 twin, and two undecodable names shown alike:
    // each pair sorts by its characters alike, and only the bytes tell them
    // apart. The order must not depend on the order the folder reads in.
    const std::vector<std::string> read = {
        "b.txt",
        "\x83\x41.txt",
        "\xE3\x82\xA2.txt",
        "\xFF\x41.txt",
        "\xFE\x41.txt",
        "a.txt",
    };
    std::vector<std::string> reversed(read.rbegin(), read.rend());
    const std::vector<FileEntry> forward = SortFolderFiles(read);
    const std::vector<FileEntry> backward = SortFolderFiles(reversed);
    ASSERT_EQ(forward.size(), read.size());
    ASSERT_EQ(backward.size(), read.size());
    for (std::size_t i = 0; i < forward.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(forward[i].name, backward[i].name);
        EXPECT_EQ(forward[i].disk, backward[i].disk);
    }
}

TEST_F(FolderListingTest, ReadFolderFilesListsWhatListFolderListsUnconverted)
{
    touch("b.txt");
    touch("\x83\x41.txt");
    touch(".dot");
    touch("secret.txt");
    touch(".hidden", "secret.txt\n");
    makeDir("sub");
    FolderId readId, listedId;
    std::vector<std::string> readUnlisted, listedUnlisted;
    std::vector<std::string> read = ReadFolderFiles(m_dir, &readId, &readUnlisted);
    const std::vector<FileEntry> listed = ListFolder(m_dir, &listedId, &listedUnlisted);
    // The test relies on no order from ReadFolderFiles and sorts by bytes instead, which puts
    // "b.txt" (62) before the legacy name (83).
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::string> { "b.txt", "\x83\x41.txt" }));
    EXPECT_EQ(listed.size(), read.size());
    // Checked before the comparison, because two ids that were both never filled in could also be
    // equal.
    EXPECT_TRUE(readId.known());
    EXPECT_EQ(readId, listedId);
    // The order of the names left out is not part of the comparison. Only agreement between the
    // two calls is tested, not which names they report.
    std::sort(readUnlisted.begin(), readUnlisted.end());
    std::sort(listedUnlisted.begin(), listedUnlisted.end());
    EXPECT_EQ(readUnlisted, listedUnlisted);
}

// Loading the files straight into the list gives the rows that loading the
// sorted files gives, legacy names and their UTF-8 twins included.
TEST_F(FolderListingTest, LoadFolderFilesLoadsWhatSortFolderFilesSorts)
{
    for (const char *name : { "b10.txt", "b9.txt", "A.txt", "a.txt", "\x83\x41.txt",
             "\xE3\x82\xA2.txt", "\xFF\xFE.bin", "\xE5\x86\x99\xE7\x9C\x9F_2.jpg" })
        touch(name);
    RenameList sorted;
    sorted.load(SortFolderFiles(ReadFolderFiles(m_dir)));
    RenameList loaded;
    LoadFolderFiles(loaded, ReadFolderFiles(m_dir));
    ASSERT_EQ(loaded.rowCount(), sorted.rowCount());
    for (int row = 1; row < sorted.rowCount(); ++row) {
        SCOPED_TRACE(row);
        for (int col = 0; col < RenameList::ColumnCount; ++col)
            EXPECT_EQ(loaded.cell(col, row), sorted.cell(col, row));
        EXPECT_EQ(loaded.diskName(row), sorted.diskName(row));
        EXPECT_EQ(loaded.hasExactName(row), sorted.hasExactName(row));
    }
    RenameList none;
    LoadFolderFiles(none, {});
    EXPECT_EQ(none.rowCount(), 2);
    EXPECT_EQ(none.cell(RenameList::ColCheck, 1), "1");
}

// A folder's stamp is read with its files, before them, and vouches for an
// unchanged folder only once its change time lies well in the past.
TEST_F(FolderListingTest, TheStampVouchesOnlyForAnOldAndUnchangedFolder)
{
    touch("a.txt");
    FolderId id;
    FolderStamp read;
    (void)ReadFolderFiles(m_dir, &id, nullptr, nullptr, nullptr, &read);
    EXPECT_TRUE(read.known());
    EXPECT_EQ(read.id, id);
    EXPECT_TRUE(read.sameAs(StampOf(m_dir)));
    EXPECT_FALSE(StampOf(m_dir + "/a.txt").known());

    constexpr std::int64_t Second = 1'000'000'000;
    const FolderStamp old { { 1, 2 }, 100 * Second, 100 * Second, 40, 200 * Second };
    const auto changed = [&](auto change) {
        FolderStamp s = old;
        change(s);
        return s;
    };
    const struct {
        const char *label;
        FolderStamp then;
        FolderStamp now;
        bool vouches;
    } cases[] = {
        { "unchanged and old", old, old, true },
        { "changed a second before the stamp",
            changed([&](FolderStamp &s) { s.changed = s.taken - Second; }),
            changed([&](FolderStamp &s) { s.changed = s.taken - Second; }), false },
        { "modified a second before, changed long before",
            changed([&](FolderStamp &s) { s.modified = s.taken - Second; }),
            changed([&](FolderStamp &s) { s.modified = s.taken - Second; }), true },
        { "a later modification", old, changed([](FolderStamp &s) { s.modified += 1; }), false },
        { "a later change", old, changed([](FolderStamp &s) { s.changed += 1; }), false },
        { "another size", old, changed([](FolderStamp &s) { s.size += 20; }), false },
        { "another folder", old, changed([](FolderStamp &s) { s.id.inode = 3; }), false },
        { "unknown then", FolderStamp {}, FolderStamp {}, false },
        { "unknown now", old, FolderStamp {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(StampVouches(c.then, c.now), c.vouches);
    }
}

} // namespace
} // namespace velmaro
