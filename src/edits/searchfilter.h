#pragma once

#include <string>

#include "model/renamelist.h"

namespace velmaro {

/// Options of the search filter.
struct FilterOptions {
    std::string text; ///< the text to look for in each file name
    bool include = true; ///< keep the names that contain it; else those that do not
    bool ignoreCase = true; ///< fold single-byte A-Z to a-z on both sides (LowerCase)
};

/// Narrows \p list to the rows whose file name (ColName, extension included)
/// passes the filter, whatever their check mark or new name: a row passes when
/// whether AnsiPos finds options.text in its name (both folded with LowerCase
/// under ignoreCase) equals options.include. An empty text is never found.
/// Only single-byte letters fold; full-width letters and the second bytes of
/// double-byte characters compare byte for byte (ア never matches ヂ). The remaining
/// rows keep their order and come back as after a load: checked "1", no new
/// name, base and extension from the name, the exact name on disk kept. When
/// none remains the list is one empty data row, checked "1".
void FilterRows(RenameList &list, const FilterOptions &options);

} // namespace velmaro
