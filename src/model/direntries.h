#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/folderid.h"

namespace velmaro {

/// What a directory entry is, as far as the directory itself tells.
enum class EntryKind {
    Folder, ///< a directory
    Other, ///< a file, FIFO, socket or device: never a folder
    Unsure, ///< a symbolic link, or a file system that does not say the kind
};

/// Calls \p each with the name (bytes as on disk) and kind of every entry of
/// the open directory \p dirFd except "." and "..", in the directory's order.
/// The name's data() ends with a zero byte while \p each runs, so it can be
/// handed to the *at() calls on \p dirFd. Takes ownership of \p dirFd and
/// closes it. False when the folder cannot be read or its reading fails
/// part-way; \p each may have been called for some entries then.
bool ReadEntriesAt(
    int dirFd, const std::function<void(std::string_view name, EntryKind kind)> &each);

/// True when the entry \p name (zero-terminated) of the directory \p dirFd
/// is a folder or a link to one; a broken link is no folder. This reads the
/// entry's metadata, so ask it only for EntryKind::Unsure.
[[nodiscard]] bool IsFolderAt(int dirFd, const char *name);

/// True when the directory \p dirFd finds its entries under any case, as
/// exFAT, FAT and case-folding folders do. \p names and \p more together are
/// every entry of the folder: one that holds an ASCII letter, and whose name
/// with the case of its letters turned is no entry, is looked up under that
/// turned name, which such a folder finds. False when no name qualifies:
/// then nothing tells, and names are compared exactly.
[[nodiscard]] bool FoldsCaseAt(
    int dirFd, const std::vector<std::string> &names, const std::vector<std::string> &more = {});

/// The stamp of the open directory \p dirFd, taken now; unknown when its
/// status cannot be read.
[[nodiscard]] FolderStamp StampAt(int dirFd) noexcept;

/// The stamp of the folder that \p path leads to now, taken now; unknown when
/// it is no folder that can be opened for reading.
[[nodiscard]] FolderStamp StampOf(const std::string &path) noexcept;

/// True when \p now, a stamp of the same folder read later, proves that no
/// entry changed since \p then was taken: the same stamp, and one whose change
/// time lay far enough before the moment it was taken that a change after
/// that moment cannot have left it as it was (2 seconds: FAT counts its
/// times in steps of 2 seconds; others in far finer ones). The change time
/// counts, not the modification time, which any program may set back.
[[nodiscard]] bool StampVouches(const FolderStamp &then, const FolderStamp &now) noexcept;

} // namespace velmaro
