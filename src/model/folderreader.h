#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/direntries.h"

namespace velmaro {

/// The directory reading behind the folder tree: the entries of a folder and
/// their kinds, and a follow-up question for the entries whose kind is not
/// told. The real one is SystemFolderReader; tests wrap it to count calls.
class FolderReader {
public:
    virtual ~FolderReader() = default;

    /// Calls \p each with the name (bytes as on disk) and kind of every entry
    /// of the folder \p path except "." and "..". False when the folder cannot
    /// be read or its reading fails part-way; \p each may have been called
    /// for some entries then.
    virtual bool readEntries(const std::string &path,
        const std::function<void(std::string_view name, EntryKind kind)> &each)
        = 0;

    /// True when \p path names a folder, following symbolic links (a broken
    /// link is no folder). This reads the entry's metadata.
    [[nodiscard]] virtual bool isFolder(const std::string &path) = 0;
};

/// The names (bytes as on disk) of the sub-folders of the folder \p path, in
/// the name order of the folder listing: directories and links to
/// directories, hidden ones included; files, FIFOs, sockets, devices and
/// broken links are left out. Only entries whose kind is unsure are asked
/// about with isFolder(). A folder that cannot be read gives none.
[[nodiscard]] std::vector<std::string> ListSubFolders(
    FolderReader &reader, const std::string &path);

/// \p names, sub-folders of one folder (bytes as on disk), in the order that
/// ListSubFolders() gives them.
[[nodiscard]] std::vector<std::string> SortSubFolders(std::vector<std::string> names);

} // namespace velmaro
