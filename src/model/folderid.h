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

} // namespace velmaro
