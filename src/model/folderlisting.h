#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/folderid.h"
#include "model/renamelist.h"

namespace velmaro {

/// The files of the folder \p path (bytes as on disk, absolute), in name
/// order. Sub-folders and links to folders are skipped, and so are hidden
/// files: names beginning with "." and names listed in the folder's ".hidden"
/// file. A broken link counts as a file. A folder that cannot be read gives
/// no files. \p folderId, when given, receives the identity of the folder
/// that was read (unknown when none was). When \p unlisted is given, it
/// receives the names on disk of the entries left out (hidden files,
/// sub-folders, links to folders; not "." and ".."), in no particular order:
/// they still hold their names.
[[nodiscard]] std::vector<FileEntry> ListFolder(const std::string &path,
    FolderId *folderId = nullptr, std::vector<std::string> *unlisted = nullptr);

/// The first half of ListFolder: the names on disk of the files it lists,
/// in the order the folder gives them, unconverted. \p folderId and
/// \p unlisted as for ListFolder. \p foldsCase, when given, tells whether
/// the folder finds its entries under any case (FoldsCaseAt). \p folders,
/// when given, receives the names of the sub-folders and links to folders
/// among the entries left out. \p stamp, when given, receives the folder's
/// stamp, taken before its entries are read (unknown when none were).
[[nodiscard]] std::vector<std::string> ReadFolderFiles(const std::string &path,
    FolderId *folderId = nullptr, std::vector<std::string> *unlisted = nullptr,
    bool *foldsCase = nullptr, std::vector<std::string> *folders = nullptr,
    FolderStamp *stamp = nullptr);

/// The second half of ListFolder: the files of \p diskNames (as
/// ReadFolderFiles gives them) as the list shows them, in name order. The
/// order depends on the names alone: files that show the same characters
/// follow the byte order of their names on disk.
[[nodiscard]] std::vector<FileEntry> SortFolderFiles(std::vector<std::string> diskNames);

/// list.load(SortFolderFiles(diskNames)), with each file put into its row
/// once instead of into its place among the files first.
void LoadFolderFiles(RenameList &list, std::vector<std::string> diskNames);

/// The order in which file managers sort by name: natural (digits compare as
/// numbers), case-insensitive, by the collation of the user's locale
/// (NameCollation). Returns the indexes of \p utf8Names in that order; names
/// that the collation finds equal follow the order of their bytes. Plain
/// ASCII names sort by keys of the collation's own, the others by ICU's sort
/// keys: the order is NaturalOrderByKeys's.
[[nodiscard]] std::vector<std::size_t> NaturalOrder(const std::vector<std::string_view> &utf8Names);

/// NaturalOrder by ICU's sort key of every name, the definition of that
/// order, which NaturalOrder follows faster.
[[nodiscard]] std::vector<std::size_t> NaturalOrderByKeys(
    const std::vector<std::string_view> &utf8Names);

} // namespace velmaro
