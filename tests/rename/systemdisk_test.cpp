#include "rename/systemdisk.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "faultydisk.h"
#include "support/tempfolder.h"

namespace velmaro::test {
namespace {

using Files = std::map<std::string, std::string>;

class DirHandle {
public:
    // O_PATH is enough here, since the descriptor only serves as the base for calls relative to a
    // folder, not for reading it.
    explicit DirHandle(const std::string &path)
        : m_fd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~DirHandle() { close(m_fd); }
    // A copy would close the same descriptor number twice, and by then the number could belong to
    // another open file.
    DirHandle(const DirHandle &) = delete;
    DirHandle &operator=(const DirHandle &) = delete;
    [[nodiscard]] int fd() const noexcept { return m_fd; }

private:
    int m_fd;
};

// Each way of renaming, the fallbacks included, moves a file and never
// replaces one, whatever stands at the target.
TEST(SystemDisk, EveryRenamePrimitiveNeverReplaces)
{
    const struct {
        const char *label;
        // One signature for all four, so that each is held to the same error codes as well as the
        // same results.
        int (*rename)(int, const char *, const char *, const FileCalls &) noexcept;
    } primitives[] = {
        { "renameat2 without replacing", &RenameNoReplace },
        { "link and unlink", &RenameByLink },
        { "rename over a reservation", &RenameOverReservation },
        { "rename through a temporary name", &RenameSpelling },
    };
    for (const auto &p : primitives) {
        SCOPED_TRACE(p.label);
        TempFolder folder;
        folder.create("a");
        folder.create("taken");
        // The link's target does not exist, but its name is taken. A check that follows links
        // would call the name free and let the rename replace the link.
        std::filesystem::create_symlink("nowhere", folder.pathOf("dangling"));
        DirHandle dir(folder.path());

        EXPECT_EQ(p.rename(dir.fd(), "a", "taken", SystemCalls()), EEXIST);
        EXPECT_EQ(p.rename(dir.fd(), "a", "dangling", SystemCalls()), EEXIST);
        EXPECT_EQ(p.rename(dir.fd(), "missing", "new", SystemCalls()), ENOENT);
        // Comparing the whole folder also shows that the failed attempts left no reservation,
        // temporary name or "new" behind.
        EXPECT_EQ(folder.files(),
            (Files { { "a", "a" }, { "taken", "taken" }, { "dangling", "-> nowhere" } }));

        EXPECT_EQ(
            p.rename(dir.fd(), "a", "\x83\x5C", SystemCalls()), 0); // any bytes but "/" and NUL
        EXPECT_EQ(folder.files(),
            (Files { { "\x83\x5C", "a" }, { "taken", "taken" }, { "dangling", "-> nowhere" } }));
    }
}

// A name never leads out of the folder, in either direction.
TEST(SystemDisk, RefusesNamesThatAreNotBare)
{
    TempFolder folder;
    folder.create("a");
    std::filesystem::create_directory(folder.pathOf("sub"));
    // It has to exist: otherwise moving "sub/inner" out could fail merely because the source is
    // missing, and the refusal would go untested.
    std::filesystem::create_directory(folder.pathOf("sub/inner"));
    SystemDisk disk;
    EXPECT_EQ(disk.rename("a", "b"), EBADF) << "no folder yet";
    ASSERT_EQ(disk.changeFolder(folder.path(), FolderIdOf(folder.path())), 0);
    const struct {
        const char *label;
        std::string from;
        // A std::string can carry a NUL byte. Cut at the NUL, as a C string is, "b\0c" would
        // become "b", a free name, and the rename would succeed under a name nobody asked for.
        std::string to;
    } cases[] = {
        { "into a sub-folder", "a", "sub/a" },
        { "into the parent", "a", "../a" },
        { "out of a sub-folder", "sub/inner", "inner" },
        { "onto the folder itself", "a", "." },
        { "onto the parent", "a", ".." },
        { "the parent itself", "..", "p" },
        { "an empty name", "", "x" },
        { "a NUL byte", "a", std::string("b\0c", 3) },
    };
    const Files before = folder.files();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(disk.rename(c.from, c.to), EINVAL);
    }
    EXPECT_EQ(folder.files(), before);
    // The parent lies outside what files() lists, so a file that escaped to "../a" has to be
    // looked for separately.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/../a"));
}

// A failed changeFolder returns the errno of its cause and leaves the folder opened earlier in
// use.
TEST(SystemDisk, ChangeFolderReportsTheCauseAndKeepsTheFolderBefore)
{
    TempFolder folder;
    folder.create("file");
    std::filesystem::create_directory(folder.pathOf("real"));
    std::filesystem::create_directory_symlink("real", folder.pathOf("link"));
    // A link that points to itself, so resolving it never ends and gives ELOOP.
    std::filesystem::create_symlink("loop", folder.pathOf("loop"));
    SystemDisk disk;
    const FolderId real = FolderIdOf(folder.pathOf("real"));
    ASSERT_EQ(disk.changeFolder(folder.pathOf("link"), real), 0);
    // The disk reports the resolved path, not the link it was given. The expected value is
    // resolved too, because the temporary folder's own path may contain links.
    const std::string canonical = std::filesystem::canonical(folder.pathOf("real")).string();
    EXPECT_EQ(disk.folder(), canonical);

    const struct {
        const char *label;
        // The last path ends in a name of 300 bytes, beyond the 255 that Linux file systems
        // commonly allow for one name.
        std::string path;
        int err;
    } cases[] = {
        { "empty", "", ENOENT },
        { "missing", folder.pathOf("missing"), ENOENT },
        { "a file", folder.pathOf("file"), ENOTDIR },
        { "below a file", folder.pathOf("file/x"), ENOTDIR },
        { "a loop of links", folder.pathOf("loop"), ELOOP },
        { "too long", folder.path() + "/" + std::string(300, 'x'), ENAMETOOLONG },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(disk.changeFolder(c.path, real), c.err);
        EXPECT_EQ(disk.folder(), canonical);
    }
}

// The folder is held as a handle: renames stay in it even when it moves.
TEST(SystemDisk, RenamesStayInTheOpenedFolder)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.pathOf("one"));
    std::filesystem::create_directory(folder.pathOf("two"));
    folder.create("one/f");
    folder.create("two/f");
    SystemDisk disk;
    ASSERT_EQ(disk.changeFolder(folder.pathOf("one"), FolderIdOf(folder.pathOf("one"))), 0);
    // The two folders change places under the path: "one" now leads to the former "two", while the
    // opened folder is called "moved". A rename that looked the path up again would turn one/f
    // into one/g; through the handle it is moved/f that becomes moved/g.
    std::filesystem::rename(folder.pathOf("one"), folder.pathOf("moved"));
    std::filesystem::rename(folder.pathOf("two"), folder.pathOf("one"));
    EXPECT_EQ(disk.rename("f", "g"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.pathOf("moved/g")));
    EXPECT_TRUE(std::filesystem::exists(folder.pathOf("one/f")));
}

// The path must still lead to the folder that was listed: by a link is fine,
// another folder in its place is not.
TEST(SystemDisk, ChangeFolderOnlyIntoTheExpectedFolder)
{
    TempFolder folder;
    namespace fs = std::filesystem;
    fs::create_directory(folder.pathOf("listed"));
    const FolderId listed = FolderIdOf(folder.pathOf("listed"));
    const struct {
        const char *label;
        // Runs just before its row is checked and works on what the earlier rows left behind, so
        // the order of the rows matters.
        std::function<void()> change;
        std::string path;
        int err;
    } cases[] = {
        { "the same folder", [] {}, "listed", 0 },
        { "the folder through a link",
            [&] { fs::create_directory_symlink("listed", folder.pathOf("link")); }, "link", 0 },
        { "the folder moved, a link to it at its path",
            [&] {
                fs::rename(folder.pathOf("listed"), folder.pathOf("moved"));
                fs::create_directory_symlink("moved", folder.pathOf("listed"));
            },
            "listed", 0 },
        { "another folder at its path",
            [&] {
                // At this point "listed" is a link, and remove takes away the link, not its
                // target. The listed folder lives on as "moved", so the new directory cannot be
                // given the same identity.
                fs::remove(folder.pathOf("listed"));
                fs::create_directory(folder.pathOf("listed"));
            },
            "listed", ENOENT },
        { "a link to another folder at its path",
            [&] {
                // Now "listed" is the empty directory made by the previous row, which remove can
                // delete.
                fs::remove(folder.pathOf("listed"));
                fs::create_directory(folder.pathOf("other"));
                fs::create_directory_symlink("other", folder.pathOf("listed"));
            },
            "listed", ENOENT },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        // A new disk for each row, so that an empty folder() afterwards can only mean that this
        // changeFolder failed.
        SystemDisk disk;
        EXPECT_EQ(disk.changeFolder(folder.pathOf(c.path), listed), c.err);
        EXPECT_EQ(disk.folder().empty(), c.err != 0);
    }
    SystemDisk disk;
    // The path exists and can be opened; it is the default FolderId, matching no folder, that
    // makes this fail.
    EXPECT_EQ(disk.changeFolder(folder.path(), FolderId {}), ENOENT) << "no folder was listed";
}

// Leaving returns the disk to its state before the first changeFolder: no folder path, and EBADF
// for a rename.
TEST(SystemDisk, LeftFolderTakesNoMoreRenames)
{
    TempFolder folder;
    folder.create("a");
    SystemDisk disk;
    ASSERT_EQ(disk.changeFolder(folder.path(), FolderIdOf(folder.path())), 0);
    disk.leaveFolder();
    EXPECT_EQ(disk.folder(), "");
    EXPECT_EQ(disk.rename("a", "b"), EBADF);
    EXPECT_EQ(folder.files(), (Files { { "a", "a" } }));
}

// Two names of one file (hard links) are not two spellings of it: the rename
// fails as onto any existing name, and both names stay.
TEST(SystemDisk, AnotherLinkOfTheSameFileIsNotReplaced)
{
    TempFolder folder;
    folder.create("a");
    // For two links to one file, POSIX rename does nothing and reports success. EEXIST therefore
    // has to come from a check that treats b as taken even though it is the same file.
    std::filesystem::create_hard_link(folder.pathOf("a"), folder.pathOf("b"));
    DirHandle dir(folder.path());
    EXPECT_EQ(RenameNoReplace(dir.fd(), "a", "b"), EEXIST);
    EXPECT_EQ(folder.files(), (Files { { "a", "a" }, { "b", "a" } }));
}

// The last resort on a file system without RENAME_NOREPLACE and without hard
// links, with another process acting between its steps: no file of the other
// process is ever replaced or removed, and no reservation is left behind.
TEST(SystemDisk, LastResortLosesNoFileToARace)
{
    enum class When { Never, AfterReserving, BeforeReplacing };
    // The two acts differ in what a reservation can stop: an exclusive create fails on a name that
    // exists, while a move replaces whatever stands there.
    enum class Act { CreateExclusive, MoveOntoTheName };
    const struct {
        const char *label;
        int linkError;
        When when;
        Act act;
        // An error here makes the final rename fail, to test the clean-up; 0 lets it run.
        int replacingError;
        int err;
        Files after;
        // False when the reservation kept the other process out, and also when that process never
        // acts.
        bool othersCreateSucceeds;
    } cases[] = {
        { "no hard links on the file system", EOPNOTSUPP, When::Never, Act::CreateExclusive, 0, 0,
            { { "b", "a" } }, false },
        { "a hard link refused for another user's file", EPERM, When::Never, Act::CreateExclusive,
            0, 0, { { "b", "a" } }, false },
        { "another process creates the name before the rename", EPERM, When::BeforeReplacing,
            Act::CreateExclusive, 0, 0, { { "b", "a" } }, false },
        { "another process creates the name after the reservation", EPERM, When::AfterReserving,
            Act::CreateExclusive, 0, 0, { { "b", "a" } }, false },
        { "another process moves its file onto the reservation", EPERM, When::AfterReserving,
            Act::MoveOntoTheName, 0, EEXIST, { { "a", "a" }, { "b", "theirs" } }, true },
        { "the rename fails: the reservation goes", EPERM, When::Never, Act::CreateExclusive, EIO,
            EIO, { { "a", "a" } }, false },
        { "the rename fails after another process moved its file there", EPERM,
            When::BeforeReplacing, Act::MoveOntoTheName, EIO, EIO,
            { { "a", "a" }, { "b", "theirs" } }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.create("a");
        bool created = false;
        // Plays the other process, but runs inside the call to RenameNoReplace, so the race
        // happens at the same step in every run.
        const auto other = [&] {
            if (c.act == Act::CreateExclusive) {
                const int fd = open(folder.pathOf("b").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                created = fd >= 0;
                if (created) {
                    EXPECT_EQ(write(fd, "theirs", 6), 6);
                    close(fd);
                }
            } else {
                // Made under its own name first, so that its content is "theirs" and it can be
                // told from both the reservation and the file being renamed.
                folder.create("theirs");
                std::filesystem::rename(folder.pathOf("theirs"), folder.pathOf("b"));
                created = true;
            }
        };
        RacingCalls calls;
        calls.linkError = c.linkError;
        calls.replacingError = c.replacingError;
        // With When::Never neither hook is set and the rename runs undisturbed.
        if (c.when == When::AfterReserving)
            calls.afterReserving = other;
        else if (c.when == When::BeforeReplacing)
            calls.beforeReplacing = other;
        DirHandle dir(folder.path());

        // Take the move after the reservation: their file replaces the reservation at b, so the
        // call must notice, return EEXIST and leave a in place. If the move comes just before a
        // rename that fails with EIO, the clean-up must not delete b, which is no longer the
        // reservation.
        EXPECT_EQ(RenameNoReplace(dir.fd(), "a", "b", calls), c.err);
        EXPECT_EQ(folder.files(), c.after);
        EXPECT_EQ(created, c.othersCreateSucceeds);
    }
}

} // namespace
} // namespace velmaro::test
