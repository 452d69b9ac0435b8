#include "model/folderreader.h"

#include "model/encoding.h"
#include "model/folderlisting.h"
#include "model/paths.h"

namespace velmaro {

std::vector<std::string> ListSubFolders(FolderReader &reader, const std::string &path)
{
    std::vector<std::string> names;
    const bool complete = reader.readEntries(path, [&](std::string_view name, EntryKind kind) {
        if (kind == EntryKind::Folder
            || (kind == EntryKind::Unsure && reader.isFolder(JoinPath(path, name))))
            names.emplace_back(name);
    });
    if (!complete)
        return {};
    return SortSubFolders(std::move(names));
}

std::vector<std::string> SortSubFolders(std::vector<std::string> names)
{
    // Sorted by what the names show: UTF-8 names as they are, legacy code
    // page 932 names decoded, as the folder listing sorts its files.
    std::vector<std::string> decoded(names.size());
    std::vector<std::string_view> sortNames(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (IsAscii(names[i]) || IsValidUtf8(names[i])) {
            sortNames[i] = names[i];
        } else {
            decoded[i] = DiskNameForShowing(names[i]);
            sortNames[i] = decoded[i];
        }
    }
    const std::vector<std::size_t> order = NaturalOrder(sortNames);
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(names[i]));
    return sorted;
}

} // namespace velmaro
