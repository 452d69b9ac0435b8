#include "rename/operablefolder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mountedvolume.h"
#include "support/tempfolder.h"

namespace velmaro::test {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class EnvVar {
public:
    EnvVar(const char *name, const char *value)
        : m_name(name)
    {
        // Copied into a string before the change, because the pointer from getenv may no longer be
        // valid after setenv or unsetenv.
        if (const char *old = std::getenv(name))
            m_old = old;
        // A null value removes the variable, which is a different case from setting it to an empty
        // string.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar()
    {
        // No old value means that the variable did not exist, so it is removed again; one that was
        // set but empty comes back empty.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // A copy would restore the old value a second time, possibly in the middle of another scope.
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *m_name;
    std::optional<std::string> m_old;
};

// The home trash and the mount table are passed in, so the cases need neither root nor these
// disks. Each entry gives the folder of the disk that is mounted, the mount point and the disk's
// number.
TEST(OperableFolder, TrashFolders)
{
    const std::string home = "/home/u/.local/share/Trash";
    // The system disk (1) at "/", a stick (2), a data disk (3) at "/mnt" of
    // which only the folder "/data" is mounted at "/srv/d", and bind mounts
    // that reach folders of those disks by other paths.
    const std::vector<MountEntry> mounts = {
        { "/", "/", 1 },
        { "/", "/media/u/USB STICK", 2 },
        { "/", "/mnt", 3 },
        { "/data", "/srv/d", 3 },
        { "/.Trash-1000", "/srv/stick-trash", 2 },
        { "/.Trash-1000/files", "/srv/stick-files", 2 },
        { "/home/u/.local/share/Trash/files", "/srv/home-files", 1 },
        { "/photos", "/srv/photos", 2 },
        { "/", "/home/u/.local/share/Trash/mounted", 4 },
    };
    // A path is judged by the place on its disk that it leads to. For example,
    // "/srv/stick-files/old" lies under the mount of "/.Trash-1000/files" from disk 2, so it is
    // "/.Trash-1000/files/old" there and counts as trash. "/srv/d/.Trash-1000" and
    // "/mnt/data/.Trash-1000" are one folder of disk 3; it is at the top of the first mount only,
    // yet both paths must give true. The last case lies on disk 4, so the home trash of disk 1
    // around its mount point does not count.
    const struct {
        const char *label;
        const char *path;
        bool inTrash;
    } cases[] = {
        { "the home trash", "/home/u/.local/share/Trash", true },
        { "inside the home trash", "/home/u/.local/share/Trash/files/old", true },
        { "a sibling that begins alike", "/home/u/.local/share/Trash2", false },
        { "the data folder above it", "/home/u/.local/share", false },
        { "a per-user trash at the root", "/.Trash-0/files", true },
        { "a per-user trash of a mount with a blank", "/media/u/USB STICK/.Trash-1000", true },
        { "inside a shared trash", "/mnt/.Trash/1000/files/x", true },
        { "the shared trash's own folder", "/mnt/.Trash", false },
        { "no uid after the shared trash", "/mnt/.Trash/files", false },
        { "no uid after the dash", "/mnt/.Trash-", false },
        { "not a number after the dash", "/mnt/.Trash-10a0", false },
        { "a trash name below the top of a mount", "/mnt/photos/.Trash-1000", false },
        { "an ordinary folder", "/media/u/USB STICK/photos", false },
        { "a stick's trash through a bind mount", "/srv/stick-trash", true },
        { "inside a stick's trash through a bind mount", "/srv/stick-trash/files/old", true },
        { "a folder of a stick's trash bound elsewhere", "/srv/stick-files/old", true },
        { "a folder of the home trash bound elsewhere", "/srv/home-files", true },
        { "an ordinary folder bound elsewhere", "/srv/photos", false },
        { "the top of a mount of a disk's folder", "/srv/d/.Trash-1000", true },
        { "the disk's folder through its other mount", "/mnt/data/.Trash-1000/files", true },
        { "another disk mounted inside the home trash", "/home/u/.local/share/Trash/mounted/x",
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsInTrash(c.path, home, mounts), c.inTrash);
    }
}

TEST(OperableFolder, HomeTrashFollowsXdgDataHome)
{
    // Fixed for the whole test, so that the fallback cases have a known result whoever runs them.
    EnvVar home("HOME", "/home/u");
    const struct {
        const char *label;
        const char *xdg;
        const char *trash;
    } cases[] = {
        { "set", "/data", "/data/Trash" },
        { "unset", nullptr, "/home/u/.local/share/Trash" },
        { "empty", "", "/home/u/.local/share/Trash" },
        { "relative, which does not count", "data", "/home/u/.local/share/Trash" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Lives for one round of the loop, so no case sees the value of the one before.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(HomeTrashFolder(), c.trash);
    }
}

TEST(OperableFolder, RealFolders)
{
    // Declared before the variable that points into it, so the environment is restored before this
    // object is destroyed.
    TempFolder folder;
    EnvVar xdg("XDG_DATA_HOME", folder.pathOf("data").c_str());
    namespace fs = std::filesystem;
    // With XDG_DATA_HOME at "data", "data/Trash" is the home trash, and "data/Trash2" is a
    // neighbour that shares only the beginning of its name.
    fs::create_directories(folder.pathOf("data/Trash/files/old"));
    fs::create_directories(folder.pathOf("data/Trash2"));
    fs::create_directory(folder.pathOf("work"));
    fs::create_directory_symlink(folder.pathOf("work"), folder.pathOf("to-work"));
    // This link's own path has no trash in it; only following it leads there, so the check must
    // not stop at the spelling of the path.
    fs::create_directory_symlink(folder.pathOf("data/Trash/files"), folder.pathOf("to-trash"));
    folder.create("file");
    // The dot-dot case passes through "work", which is operable by itself, and still ends in the
    // trash. The first four cases are refused for reasons that have nothing to do with trash.
    const struct {
        const char *label;
        std::string path;
        bool operable;
    } cases[] = {
        { "no folder", "", false },
        { "a relative path", "work", false },
        { "a missing folder", folder.pathOf("missing"), false },
        { "a file", folder.pathOf("file"), false },
        { "a folder", folder.pathOf("work"), true },
        { "a link to a folder", folder.pathOf("to-work"), true },
        { "the root", "/", true },
        { "the trash", folder.pathOf("data/Trash"), false },
        { "inside the trash", folder.pathOf("data/Trash/files/old"), false },
        { "the trash through a link", folder.pathOf("to-trash"), false },
        { "the trash through a dot-dot", folder.pathOf("work/../data/Trash/files"), false },
        { "a sibling of the trash", folder.pathOf("data/Trash2"), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsOperableFolder(c.path), c.operable);
    }
}

// The same folders reached through bind mounts: the home trash, the trash at
// the top of a disk of its own (a tmpfs), and an ordinary folder of that disk.
TEST(OperableFolder, TrashFoldersThroughBindMounts)
{
    // The order of the declarations matters: objects go in reverse, so the bind mounts come off
    // first, then the disk, and last the folder that holds the mount points.
    TempFolder folder;
    EnvVar xdg("XDG_DATA_HOME", folder.pathOf("data").c_str());
    namespace fs = std::filesystem;
    fs::create_directories(folder.pathOf("data/Trash/files/old"));
    MountedVolume disk(VolumeKind::Tmpfs);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a disk here: " << disk.whyNot();
    // The trash sits at the top of the tmpfs, outside the home trash, so only its place on that
    // disk marks it.
    fs::create_directories(disk.path() + "/.Trash-1000/files/old");
    fs::create_directories(disk.path() + "/photos");
    const BindMount homeFiles(folder.pathOf("data/Trash/files"), folder.pathOf("home-files"));
    const BindMount diskTrash(disk.path() + "/.Trash-1000", folder.pathOf("disk-trash"));
    const BindMount diskFiles(disk.path() + "/.Trash-1000/files", folder.pathOf("disk-files"));
    const BindMount photos(disk.path() + "/photos", folder.pathOf("photos"));
    // Without this check a failed bind would leave an ordinary folder at the target, and the cases
    // would judge that instead of the trash.
    if (!homeFiles.made() || !diskTrash.made() || !diskFiles.made() || !photos.made())
        GTEST_SKIP() << "cannot bind folders here";
    // None of the bound paths has a trash name in it, so a false here can come only from finding
    // what is mounted there. The last two cases make sure that a disk with a trash on it stays
    // operable elsewhere.
    const struct {
        const char *label;
        std::string path;
        bool operable;
    } cases[] = {
        { "the home trash's files", folder.pathOf("home-files"), false },
        { "inside the home trash's files", folder.pathOf("home-files/old"), false },
        { "the disk's trash", folder.pathOf("disk-trash"), false },
        { "inside the disk's trash", folder.pathOf("disk-trash/files/old"), false },
        { "the disk trash's files", folder.pathOf("disk-files"), false },
        { "an ordinary folder of the disk", folder.pathOf("photos"), true },
        { "the disk's own top", disk.path(), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsOperableFolder(c.path), c.operable);
    }
}

} // namespace
} // namespace velmaro::test
