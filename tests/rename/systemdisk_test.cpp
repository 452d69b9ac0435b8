#include "systemdisk.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tempfolder.h"

namespace velmaro::test {
namespace {

using Files = std::map<std::string, std::string>;

class DirHandle {
public:
    explicit DirHandle(const std::string &path)
        : m_fd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~DirHandle() { close(m_fd); }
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
        int (*rename)(int, const char *, const char *) noexcept;
    } primitives[] = {
        { "renameat2 without replacing", &RenameNoReplace },
        { "link and unlink", &RenameByLink },
        { "checked rename", &RenameChecked },
    };
    for (const auto &p : primitives) {
        SCOPED_TRACE(p.label);
        TempFolder folder;
        folder.create("a");
        folder.create("taken");
        std::filesystem::create_symlink("nowhere", folder.pathOf("dangling"));
        DirHandle dir(folder.path());

        EXPECT_EQ(p.rename(dir.fd(), "a", "taken"), EEXIST);
        EXPECT_EQ(p.rename(dir.fd(), "a", "dangling"), EEXIST);
        EXPECT_EQ(p.rename(dir.fd(), "missing", "new"), ENOENT);
        EXPECT_EQ(folder.files(),
            (Files { { "a", "a" }, { "taken", "taken" }, { "dangling", "-> nowhere" } }));

        EXPECT_EQ(p.rename(dir.fd(), "a", "\x83\x5C"), 0); // any bytes but "/" and NUL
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
    std::filesystem::create_directory(folder.pathOf("sub/inner"));
    SystemDisk disk;
    EXPECT_EQ(disk.rename("a", "b"), EBADF) << "no folder yet";
    ASSERT_EQ(disk.changeFolder(folder.path()), 0);
    const struct {
        const char *label;
        std::string from;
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
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/../a"));
}

TEST(SystemDisk, ChangeFolderReportsTheCauseAndKeepsTheFolderBefore)
{
    TempFolder folder;
    folder.create("file");
    std::filesystem::create_directory(folder.pathOf("real"));
    std::filesystem::create_directory_symlink("real", folder.pathOf("link"));
    std::filesystem::create_symlink("loop", folder.pathOf("loop"));
    SystemDisk disk;
    ASSERT_EQ(disk.changeFolder(folder.pathOf("link")), 0);
    const std::string canonical = std::filesystem::canonical(folder.pathOf("real")).string();
    EXPECT_EQ(disk.folder(), canonical);

    const struct {
        const char *label;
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
        EXPECT_EQ(disk.changeFolder(c.path), c.err);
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
    ASSERT_EQ(disk.changeFolder(folder.pathOf("one")), 0);
    std::filesystem::rename(folder.pathOf("one"), folder.pathOf("moved"));
    std::filesystem::rename(folder.pathOf("two"), folder.pathOf("one"));
    EXPECT_EQ(disk.rename("f", "g"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.pathOf("moved/g")));
    EXPECT_TRUE(std::filesystem::exists(folder.pathOf("one/f")));
}

} // namespace
} // namespace velmaro::test
