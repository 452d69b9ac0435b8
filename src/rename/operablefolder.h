#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The folder test of "実行": which folders an execution may rename in.
namespace velmaro {

/// True when \p path names a folder that an execution may rename in: it is
/// not empty, absolute ("/" first), an existing directory or a link to one,
/// and neither a trash folder nor inside one (TrashFolderHolding()): renaming
/// there would break the trash's record of where its files came from.
/// Reads the environment (XDG_DATA_HOME, HOME) and the mount table.
[[nodiscard]] bool IsOperableFolder(const std::string &path);

/// The user's own trash folder: "$XDG_DATA_HOME/Trash", or
/// "$HOME/.local/share/Trash" when XDG_DATA_HOME is unset, empty or not
/// absolute. Empty when no home folder is known.
[[nodiscard]] std::string HomeTrashFolder();

/// One mount of the mount table: the folder \p root of the file system on
/// \p device is mounted at the canonical path \p point.
struct MountEntry {
    std::string root;
    std::string point;
    std::uint64_t device = 0;
};

/// True when the canonical absolute path \p folder is a trash folder or lies
/// inside one: \p homeTrash (canonical) itself or below it, or, for a mount M
/// of \p mounts, "M/.Trash-<uid>" or "M/.Trash/<uid>" or below, for any
/// decimal uid (another user's trash is as fragile as one's own). Folders are
/// compared where they are on their device, whichever mount reaches them: a
/// trash folder reached through a bind mount is a trash folder all the same.
/// Paths are compared by whole components: ".../Trash2" is not inside
/// ".../Trash".
[[nodiscard]] bool IsInTrash(
    std::string_view folder, std::string_view homeTrash, const std::vector<MountEntry> &mounts);

} // namespace velmaro
