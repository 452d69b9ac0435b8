#pragma once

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

/// The entries of the contents file \p html (already decoded), in its order:
/// each sitemap object with a name or a page, nested by its lists. Entity
/// references in the values are decoded. Tolerant of broken markup: what
/// cannot be read is left out.
[[nodiscard]] std::vector<ContentsEntry> ParseContents(const QString &html);

} // namespace velmaro
