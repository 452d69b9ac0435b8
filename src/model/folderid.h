#pragma once

#include <cstdint>

namespace velmaro {

/// A folder's identity on its system: device and inode, the same by every
/// path that leads to it. Inode 0 means unknown.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    [[nodiscard]] bool known() const noexcept { return inode != 0; }
    bool operator==(const FolderId &) const = default;
};

/// Opens the folder \p path as a handle for the *at() calls (O_PATH: the
/// calls through it need search permission only), provided that it is the
/// folder \p expected, a known identity. The handle, not the path, is
/// compared: whatever the path leads to later, the calls go where the check
/// looked. Returns the handle, to be closed by the caller, or -1 with errno
/// set: ENOENT also when the path leads to another folder now.
[[nodiscard]] int OpenExpectedFolder(const char *path, const FolderId &expected) noexcept;

/// What a folder's directory tells of its entries: adding, removing or
/// renaming an entry changes its modification and change times (in steps of
/// the file system's clock) and, on most file systems, its size. Read with
/// StampAt(); an unknown stamp (no id) tells nothing.
struct FolderStamp {
    FolderId id;
    std::int64_t modified = 0; ///< st_mtim, nanoseconds since the epoch
    std::int64_t changed = 0; ///< st_ctim, nanoseconds since the epoch
    std::int64_t size = 0; ///< st_size of the directory
    std::int64_t taken = 0; ///< the system's real time when it was read, in nanoseconds

    [[nodiscard]] bool known() const noexcept { return id.known(); }
    /// True when both are known and the directory's identity, times and size
    /// are the same; `taken` does not count.
    [[nodiscard]] bool sameAs(const FolderStamp &other) const noexcept
    {
        return known() && id == other.id && modified == other.modified && changed == other.changed
            && size == other.size;
    }
};

} // namespace velmaro
