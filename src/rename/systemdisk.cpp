#include "rename/systemdisk.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/direntries.h"
#include "model/folderid.h"
#include "model/paths.h"

namespace velmaro {
namespace {

struct FreeDeleter {
    void operator()(char *p) const noexcept { std::free(p); }
};

int result(int rc) noexcept
{
    return rc == 0 ? 0 : errno;
}

// A hard link that the file system cannot make, or will not make of this
// file: EPERM is also the answer of protected_hardlinks to a user who does
// not own the file. Either way the name is still free, and only the
// reservation is left to try.
bool noLinkOfThisFile(int err) noexcept
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS;
}

bool sameFile(const struct stat &a, const struct stat &b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when \p from and \p to may be one file under two spellings. The same
// device and inode say so. A file system served through FUSE may number its
// files per name, so that two spellings of one file get two inodes; there,
// equal status all through (kind, size, links, owner, times to the
// nanosecond) is taken as a maybe. Whatever this answers, RenameSpelling()
// replaces nothing: a wrong maybe costs two renames and ends with EEXIST.
bool maySpellOneFile(int dirFd, const char *from, const char *to, const FileCalls &calls) noexcept
{
    struct stat a;
    struct stat b;
    if (calls.status(dirFd, from, a) != 0 || calls.status(dirFd, to, b) != 0)
        return false;
    if (sameFile(a, b))
        return true;
    return a.st_dev == b.st_dev && a.st_mode == b.st_mode && a.st_nlink == b.st_nlink
        && a.st_uid == b.st_uid && a.st_gid == b.st_gid && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Removes \p name only while it is still the file \p mine: never a file that
// another process has put in its place meanwhile.
void removeIfStill(
    int dirFd, const char *name, const struct stat &mine, const FileCalls &calls) noexcept
{
    struct stat now;
    if (calls.status(dirFd, name, now) == 0 && sameFile(now, mine))
        static_cast<void>(calls.unlink(dirFd, name));
}

// One rename that never replaces, without the spelling check.
int renameOnce(int dirFd, const char *from, const char *to, const FileCalls &calls) noexcept
{
    const int err = calls.renameNoReplace(dirFd, from, to);
    // EINVAL: the file system does not support the flag; ENOSYS: a kernel
    // without renameat2. Anything else is this rename's own answer.
    if (err != EINVAL && err != ENOSYS)
        return err;
    const int linkErr = RenameByLink(dirFd, from, to, calls);
    if (!noLinkOfThisFile(linkErr))
        return linkErr;
    return RenameOverReservation(dirFd, from, to, calls);
}

} // namespace

int FileCalls::renameNoReplace(int dirFd, const char *from, const char *to) const noexcept
{
    return result(renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE));
}

int FileCalls::renameReplacing(int dirFd, const char *from, const char *to) const noexcept
{
    return result(renameat(dirFd, from, dirFd, to));
}

int FileCalls::link(int dirFd, const char *from, const char *to) const noexcept
{
    return result(linkat(dirFd, from, dirFd, to, 0));
}

int FileCalls::unlink(int dirFd, const char *name) const noexcept
{
    return result(unlinkat(dirFd, name, 0));
}

int FileCalls::createExclusive(int dirFd, const char *name, struct stat &st) const noexcept
{
    const int fd = openat(dirFd, name, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    const int err = result(fstat(fd, &st));
    close(fd);
    if (err != 0)
        unlinkat(dirFd, name, 0);
    return err;
}

int FileCalls::exchange(int dirFd, const char *a, const char *b) const noexcept
{
    return result(renameat2(dirFd, a, dirFd, b, RENAME_EXCHANGE));
}

int FileCalls::status(int dirFd, const char *name, struct stat &st) const noexcept
{
    return result(fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW));
}

const FileCalls &SystemCalls() noexcept
{
    static const FileCalls calls;
    return calls;
}

SystemDisk::~SystemDisk()
{
    leaveFolder();
}

int SystemDisk::changeFolder(const std::string &path, const FolderId &expected)
{
    if (path.empty())
        return ENOENT;
    std::unique_ptr<char, FreeDeleter> real(realpath(path.c_str(), nullptr));
    if (!real)
        return errno;
    const int fd = OpenExpectedFolder(real.get(), expected);
    if (fd < 0)
        return errno;
    // The renames need search permission, which a change of directory checks.
    if (faccessat(fd, ".", X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        close(fd);
        return err;
    }
    leaveFolder();
    m_dirFd = fd;
    m_folder = real.get();
    return 0;
}

void SystemDisk::leaveFolder() noexcept
{
    if (m_dirFd >= 0)
        close(m_dirFd);
    m_dirFd = -1;
    m_folder.clear();
}

int SystemDisk::rename(const std::string &from, const std::string &to)
{
    if (!IsBareName(from) || !IsBareName(to))
        return EINVAL;
    if (m_dirFd < 0)
        return EBADF;
    return RenameNoReplace(m_dirFd, from.c_str(), to.c_str(), m_calls);
}

int SystemDisk::exchange(const std::string &a, const std::string &b)
{
    if (!IsBareName(a) || !IsBareName(b))
        return EINVAL;
    if (m_dirFd < 0)
        return EBADF;
    return m_calls.exchange(m_dirFd, a.c_str(), b.c_str());
}

bool SystemDisk::listNames(std::vector<std::string> &names)
{
    names.clear();
    if (m_dirFd < 0)
        return false;
    // The handle is a path handle: reading needs a handle of its own.
    const bool complete = ReadEntriesAt(openat(m_dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC),
        [&names](std::string_view name, EntryKind) { names.emplace_back(name); });
    if (!complete)
        names.clear();
    return complete;
}

bool SystemDisk::foldsCase(const std::vector<std::string> &names)
{
    return m_dirFd >= 0 && FoldsCaseAt(m_dirFd, names);
}

FolderStamp SystemDisk::stamp()
{
    return m_dirFd >= 0 ? StampAt(m_dirFd) : FolderStamp {};
}

int RenameNoReplace(int dirFd, const char *from, const char *to, const FileCalls &calls) noexcept
{
    const int err = renameOnce(dirFd, from, to, calls);
    // Only a refusal for an existing name pays for the spelling check.
    if (err == EEXIST && maySpellOneFile(dirFd, from, to, calls))
        return RenameSpelling(dirFd, from, to, calls);
    return err;
}

int RenameByLink(int dirFd, const char *from, const char *to, const FileCalls &calls) noexcept
{
    if (const int err = calls.link(dirFd, from, to); err != 0)
        return err;
    if (const int err = calls.unlink(dirFd, from); err != 0) {
        // Leave the folder as it was: the file keeps its old name only.
        struct stat st;
        if (calls.status(dirFd, from, st) == 0)
            removeIfStill(dirFd, to, st, calls);
        return err;
    }
    return 0;
}

int RenameOverReservation(
    int dirFd, const char *from, const char *to, const FileCalls &calls) noexcept
{
    struct stat reservation;
    if (const int err = calls.createExclusive(dirFd, to, reservation); err != 0)
        return err;
    // Another process may have swapped a file of its own in for the
    // reservation; that one is never replaced nor removed.
    struct stat now;
    if (calls.status(dirFd, to, now) != 0 || !sameFile(now, reservation))
        return EEXIST;
    if (const int err = calls.renameReplacing(dirFd, from, to); err != 0) {
        removeIfStill(dirFd, to, reservation, calls);
        return err;
    }
    return 0;
}

int RenameSpelling(int dirFd, const char *from, const char *to, const FileCalls &calls) noexcept
{
    // A name that tells which file waits there, should the program stop
    // between the two steps; another one is tried while a name is taken.
    std::string temporary;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        temporary = TemporaryName(from, attempt);
        err = renameOnce(dirFd, from, temporary.c_str(), calls);
    }
    if (err != 0)
        return err;
    err = renameOnce(dirFd, temporary.c_str(), to, calls);
    if (err != 0) {
        // Put the file back under its old name. Should even that fail (a new
        // file took the old name meanwhile), it stays under the temporary
        // name: nothing is replaced, and the rename is reported as failed.
        static_cast<void>(renameOnce(dirFd, temporary.c_str(), from, calls));
    }
    return err;
}

} // namespace velmaro
