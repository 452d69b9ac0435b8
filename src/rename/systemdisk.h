#pragma once

#include <string>

#include "disk.h"

namespace velmaro {

/// The real file system. The current folder is held as a directory handle, so
/// the process's own current directory never changes and a rename resolves its
/// names in that folder only, even when the folder is moved meanwhile.
class SystemDisk final : public Disk {
public:
    SystemDisk() = default;
    ~SystemDisk() override;
    SystemDisk(const SystemDisk &) = delete;
    SystemDisk &operator=(const SystemDisk &) = delete;

    /// Opens \p path (resolved to its canonical path) as the current folder.
    /// Returns 0 or errno; the folder needs search permission, as a change of
    /// directory does. On failure the previous folder stays current.
    [[nodiscard]] int changeFolder(const std::string &path) override;

    /// The canonical absolute path of the current folder, or empty.
    [[nodiscard]] const std::string &folder() const noexcept override { return m_folder; }

    /// RenameNoReplace() in the current folder, after refusing with EINVAL any
    /// name that is not bare. Returns 0 or errno.
    [[nodiscard]] int rename(const std::string &from, const std::string &to) override;

private:
    int m_dirFd = -1;
    std::string m_folder;
};

/// Renames \p from to \p to inside the directory \p dirFd without ever
/// replacing a file: renameat2 with RENAME_NOREPLACE; where the file system
/// does not know that flag (EINVAL), RenameByLink(); where it has no hard
/// links either, RenameChecked(). Returns 0 or errno (EEXIST: \p to exists).
/// The names are not checked here; pass bare names.
[[nodiscard]] int RenameNoReplace(int dirFd, const char *from, const char *to) noexcept;

/// Renames by making \p to a hard link of \p from and removing \p from; the
/// link fails with EEXIST when \p to exists, so nothing is replaced. When the
/// removal fails the link is taken away again. Returns 0 or errno.
[[nodiscard]] int RenameByLink(int dirFd, const char *from, const char *to) noexcept;

/// The last resort: a plain rename after checking that \p to does not exist
/// (a symbolic link, even a broken one, exists). Returns 0 or errno (EEXIST).
/// Not atomic: a file that appears between the check and the rename is
/// replaced, so the other two come first.
[[nodiscard]] int RenameChecked(int dirFd, const char *from, const char *to) noexcept;

} // namespace velmaro
