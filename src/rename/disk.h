#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/folderid.h"
#include "model/paths.h" // IsBareName, which every rename checks its names with

namespace velmaro {

/// The longest name on disk, in bytes (Linux's NAME_MAX).
inline constexpr std::size_t MaxDiskNameBytes = 255;

/// The file system as the execution and the undo see it: one current folder,
/// and renames of bare names inside it that never replace a file. The real
/// one is SystemDisk; tests put a fake in its place to make a step fail.
class Disk {
public:
    virtual ~Disk() = default;

    /// Makes the folder \p path the one that rename() works in, as a change of
    /// the current directory would, provided that the path still leads to the
    /// folder \p expected (same device and inode). Returns 0, or the errno
    /// value of the failure (ENOENT: no such folder, or the path leads to
    /// another folder now; ENOTDIR, ENAMETOOLONG, ELOOP: not a valid folder
    /// path; EACCES: no search permission). A failed change keeps the folder
    /// that was current before.
    [[nodiscard]] virtual int changeFolder(const std::string &path, const FolderId &expected) = 0;

    /// Lets go of the current folder: rename() fails with EBADF until the next
    /// changeFolder(), and nothing keeps the folder's disk busy.
    virtual void leaveFolder() noexcept = 0;

    /// The canonical absolute path of the current folder; empty when there is
    /// none.
    [[nodiscard]] virtual const std::string &folder() const noexcept = 0;

    /// Renames the file \p from to \p to, both bare names (IsBareName) in the
    /// current folder, bytes as on disk. Never replaces an existing file.
    /// Returns 0, or the errno value of the failure: EEXIST when \p to exists,
    /// EINVAL for a name that is not bare, EBADF with no current folder.
    [[nodiscard]] virtual int rename(const std::string &from, const std::string &to) = 0;

    /// Swaps the names of the files \p a and \p b (bare names in the current
    /// folder) in one step, so that neither is ever without a name. Returns 0
    /// or errno: EINVAL, ENOSYS or EOPNOTSUPP when the file system cannot
    /// swap, ENOENT when either is gone, EBADF with no current folder.
    [[nodiscard]] virtual int exchange(const std::string &a, const std::string &b) = 0;

    /// The names (bytes as on disk) of every entry of the current folder but
    /// "." and "..", into \p names. False, with \p names empty, when the
    /// folder cannot be read.
    [[nodiscard]] virtual bool listNames(std::vector<std::string> &names) = 0;

    /// True when the current folder finds its entries under any case
    /// (FoldsCaseAt), judged by \p names, entries of the folder.
    [[nodiscard]] virtual bool foldsCase(const std::vector<std::string> &names) = 0;
    /// The stamp of the current folder (StampAt), taken now; unknown when
    /// there is none.
    [[nodiscard]] virtual FolderStamp stamp() = 0;
};

/// The name under which a file waits while it moves in two steps (a cycle of
/// renames, a change of case), for the file \p name; \p attempt counts the
/// names tried before that were taken. Not hidden, and it tells a user who
/// finds it what it is and which file it belongs to: "Velmaro作業中-" and the
/// name (a number before the "-" from the second attempt on), cut at a
/// whole UTF-8 character so that it fits MaxDiskNameBytes.
[[nodiscard]] std::string TemporaryName(std::string_view name, int attempt);

/// The identity of the folder that \p path leads to now (links followed); an
/// unknown identity when there is none.
[[nodiscard]] FolderId FolderIdOf(const std::string &path);

} // namespace velmaro
