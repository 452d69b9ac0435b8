#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "renamelist.h"

namespace velmaro {

/// The files of the folder \p path (bytes as on disk, absolute), in name
/// order. Sub-folders and links to folders are skipped, and so are hidden
/// files: names beginning with "." and names listed in the folder's ".hidden"
/// file. A broken link counts as a file. A folder that cannot be read gives
/// no files. When \p unlisted is given, it receives the names on disk of the
/// entries left out (hidden files, sub-folders, links to folders; not "."
/// and ".."), in no particular order: they still hold their names.
[[nodiscard]] std::vector<FileEntry> ListFolder(const std::string &path,
                                                std::vector<std::string> *unlisted = nullptr);

/// The order in which file managers sort by name: natural (digits compare as
/// numbers), case-insensitive, by the collation of the user's locale. Returns
/// the indexes of \p utf8Names in that order; equal names keep a byte order.
[[nodiscard]] std::vector<std::size_t> NaturalOrder(const std::vector<std::string_view> &utf8Names);

} // namespace velmaro
