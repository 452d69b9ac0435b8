#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QString>

// The table of contents of a help file, read from its contents file (an HTML
// list of sitemap objects).
namespace velmaro {

/// One entry of the table of contents, in the order of the contents file.
struct ContentsEntry {
    QString name; ///< the title the contents show
    std::string local; ///< the page inside the file ("/index.html#part"); empty for a heading
    int depth = 0; ///< 0 for the top level, one more per nested list
};

/// The deepest level of the contents: entries nested more deeply stand at it.
inline constexpr int MaxContentsDepth = 32;
/// The most entries of the contents; the rest of a longer contents file is
/// left out.
inline constexpr std::size_t MaxContentsEntries = 10'000;
/// The longest title of an entry, in UTF-16 units; a longer one is cut and
/// ends in "…".
inline constexpr qsizetype MaxEntryNameLength = 256;

/// The entries of the contents file \p html (already decoded), in its order:
/// each sitemap object with a name or a page, nested by its lists, at most
/// MaxContentsEntries of them and none deeper than MaxContentsDepth. Entity
/// references in the values are decoded. Tolerant of broken markup: what
/// cannot be read is left out. Takes time in proportion to the length of
/// \p html.
[[nodiscard]] std::vector<ContentsEntry> ParseContents(const QString &html);

} // namespace velmaro
