#include "systemdisk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmaro {
namespace {

struct FreeDeleter {
    void operator()(char *p) const noexcept { std::free(p); }
};

// A hard link that the file system cannot make at all, as opposed to one it
// refuses for this file (EEXIST, ENOENT, EACCES...).
bool linksUnsupported(int err) noexcept
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS;
}

} // namespace

SystemDisk::~SystemDisk()
{
    if (m_dirFd >= 0)
        close(m_dirFd);
}

int SystemDisk::changeFolder(const std::string &path)
{
    if (path.empty())
        return ENOENT;
    std::unique_ptr<char, FreeDeleter> real(realpath(path.c_str(), nullptr));
    if (!real)
        return errno;
    // O_PATH: renames relative to the handle need search permission only,
    // which is checked below as a change of directory would check it.
    const int fd = open(real.get(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (faccessat(fd, ".", X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        close(fd);
        return err;
    }
    if (m_dirFd >= 0)
        close(m_dirFd);
    m_dirFd = fd;
    m_folder = real.get();
    return 0;
}

int SystemDisk::rename(const std::string &from, const std::string &to)
{
    if (!IsBareName(from) || !IsBareName(to))
        return EINVAL;
    if (m_dirFd < 0)
        return EBADF;
    return RenameNoReplace(m_dirFd, from.c_str(), to.c_str());
}

int RenameNoReplace(int dirFd, const char *from, const char *to) noexcept
{
    if (renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // EINVAL: the file system does not support the flag; ENOSYS: a kernel
    // without renameat2. Anything else is this rename's own answer.
    if (err != EINVAL && err != ENOSYS)
        return err;
    const int linkErr = RenameByLink(dirFd, from, to);
    if (!linksUnsupported(linkErr))
        return linkErr;
    return RenameChecked(dirFd, from, to);
}

int RenameByLink(int dirFd, const char *from, const char *to) noexcept
{
    if (linkat(dirFd, from, dirFd, to, 0) != 0)
        return errno;
    if (unlinkat(dirFd, from, 0) != 0) {
        const int err = errno;
        // Leave the folder as it was: the file keeps its old name only.
        unlinkat(dirFd, to, 0);
        return err;
    }
    return 0;
}

int RenameChecked(int dirFd, const char *from, const char *to) noexcept
{
    struct stat st;
    if (fstatat(dirFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    if (renameat(dirFd, from, dirFd, to) != 0)
        return errno;
    return 0;
}

} // namespace velmaro
