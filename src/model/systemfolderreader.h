#pragma once

#include "model/folderreader.h"

namespace velmaro {

/// Reads folders with opendir/readdir; the kind comes from the entry's
/// d_type, so a folder of a million files costs one pass over its entries.
class SystemFolderReader final : public FolderReader {
public:
    bool readEntries(const std::string &path,
        const std::function<void(std::string_view name, EntryKind kind)> &each) override;
    [[nodiscard]] bool isFolder(const std::string &path) override;
};

} // namespace velmaro
