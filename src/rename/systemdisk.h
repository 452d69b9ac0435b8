#pragma once

#include <string>

#include <sys/stat.h>

#include "rename/disk.h"

namespace velmaro {

/// The system calls that a rename is made of, each returning 0 or the errno
/// value of its failure. SystemDisk uses the real ones; tests wrap them to
/// make a call fail, or to act between two calls as another process might.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    /// renameat2() with RENAME_NOREPLACE.
    [[nodiscard]] virtual int renameNoReplace(
        int dirFd, const char *from, const char *to) const noexcept;
    /// renameat(), which replaces \p to.
    [[nodiscard]] virtual int renameReplacing(
        int dirFd, const char *from, const char *to) const noexcept;
    /// linkat() without following links.
    [[nodiscard]] virtual int link(int dirFd, const char *from, const char *to) const noexcept;
    /// unlinkat() of a file.
    [[nodiscard]] virtual int unlink(int dirFd, const char *name) const noexcept;
    /// Creates the empty file \p name with mode 0, so that no process but
    /// root's can open it to write into it, failing with EEXIST when any entry
    /// has that name, even a dangling link; \p st receives its status.
    [[nodiscard]] virtual int createExclusive(
        int dirFd, const char *name, struct stat &st) const noexcept;
    /// renameat2() with RENAME_EXCHANGE.
    [[nodiscard]] virtual int exchange(int dirFd, const char *a, const char *b) const noexcept;
    /// fstatat() without following a link.
    [[nodiscard]] virtual int status(int dirFd, const char *name, struct stat &st) const noexcept;
};

/// The real system calls.
[[nodiscard]] const FileCalls &SystemCalls() noexcept;

/// The real file system. The current folder is held as a directory handle
/// from changeFolder() to leaveFolder() only, so the process's own current
/// directory never changes, a rename resolves its names in that folder only,
/// and between two runs no handle keeps a removable disk from being unmounted.
class SystemDisk final : public Disk {
public:
    explicit SystemDisk(const FileCalls &calls = SystemCalls()) noexcept
        : m_calls(calls)
    {
    }
    ~SystemDisk() override;
    SystemDisk(const SystemDisk &) = delete;
    SystemDisk &operator=(const SystemDisk &) = delete;

    /// Opens \p path (resolved to its canonical path) as the current folder
    /// when it is the folder \p expected. Returns 0 or errno: ENOENT also when
    /// the path now leads to another folder. The folder needs search
    /// permission, as a change of directory does. On failure the previous
    /// folder stays current.
    [[nodiscard]] int changeFolder(const std::string &path, const FolderId &expected) override;

    /// Closes the handle on the current folder.
    void leaveFolder() noexcept override;

    /// The canonical absolute path of the current folder, or empty.
    [[nodiscard]] const std::string &folder() const noexcept override { return m_folder; }

    /// RenameNoReplace() in the current folder, after refusing with EINVAL any
    /// name that is not bare. Returns 0 or errno.
    [[nodiscard]] int rename(const std::string &from, const std::string &to) override;

    /// renameat2 with RENAME_EXCHANGE in the current folder, after refusing
    /// with EINVAL any name that is not bare. Returns 0 or errno.
    [[nodiscard]] int exchange(const std::string &a, const std::string &b) override;

    /// Reads the current folder's entries; the folder needs read permission.
    [[nodiscard]] bool listNames(std::vector<std::string> &names) override;

    /// FoldsCaseAt() on the current folder.
    [[nodiscard]] bool foldsCase(const std::vector<std::string> &names) override;

    /// StampAt() on the current folder.
    [[nodiscard]] FolderStamp stamp() override;

private:
    const FileCalls &m_calls;
    int m_dirFd = -1;
    std::string m_folder;
};

/// Renames \p from to \p to inside the directory \p dirFd without ever
/// replacing a file: renameat2 with RENAME_NOREPLACE; where the file system
/// does not know that flag (EINVAL), RenameByLink(); where it makes no hard
/// link of this file (EPERM, EOPNOTSUPP, ENOSYS), RenameOverReservation().
/// When \p to exists because it is \p from under another spelling (a change
/// of case on a file system that ignores case), RenameSpelling() makes the
/// change. Returns 0 or errno (EEXIST: another file has the name \p to). The
/// names are not checked here; pass bare names.
[[nodiscard]] int RenameNoReplace(
    int dirFd, const char *from, const char *to, const FileCalls &calls = SystemCalls()) noexcept;

/// Renames by making \p to a hard link of \p from and removing \p from; the
/// link fails with EEXIST when \p to exists, so nothing is replaced. When the
/// removal fails the link is taken away again, if it still is one of the
/// file. Returns 0 or errno.
[[nodiscard]] int RenameByLink(
    int dirFd, const char *from, const char *to, const FileCalls &calls = SystemCalls()) noexcept;

/// The last resort, for file systems with neither: reserves \p to by creating
/// it exclusively, then renames \p from over the reservation, provided that
/// \p to still is the reservation. When the rename fails the reservation is
/// removed if it still is the file created. Returns 0 or errno (EEXIST when
/// \p to exists or was taken meanwhile). Another process can still swap its
/// own file in between the last check and the rename; nothing narrower exists
/// without the kernel's help.
[[nodiscard]] int RenameOverReservation(
    int dirFd, const char *from, const char *to, const FileCalls &calls = SystemCalls()) noexcept;

/// Changes the spelling of \p from to \p to when both names find the same
/// file: moves it to a unique temporary name and from there to \p to, each
/// step without replacing anything, and back to \p from when the second step
/// fails (EEXIST: \p to was another file after all). Returns 0 or errno.
[[nodiscard]] int RenameSpelling(
    int dirFd, const char *from, const char *to, const FileCalls &calls = SystemCalls()) noexcept;

} // namespace velmaro
