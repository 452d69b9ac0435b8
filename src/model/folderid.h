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

} // namespace velmaro
