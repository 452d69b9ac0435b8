#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/tempfolder.h"

// Help files of the tests' own, compiled with chmcmd as the build compiles
// the program's: a contents file or a page that no real help file would
// have, as someone could put one beside the program.
namespace velmaro::test {

class CompiledHelpFile {
public:
    /// One file of the help file's sources: its name and its bytes.
    using Source = std::pair<std::string, std::string>;

    /// Compiles "test.chm" from \p sources: every one goes into the file;
    /// "index.html" is the first page and "contents.hhc", when given, the
    /// contents. path() is empty when the build found no chmcmd, and the
    /// constructor throws when chmcmd fails.
    explicit CompiledHelpFile(const std::vector<Source> &sources);

    [[nodiscard]] const std::string &path() const { return m_path; }

    /// "<li>" and a sitemap object of the title \p name and the page
    /// \p local, as a contents file lists an entry.
    [[nodiscard]] static std::string entry(const std::string &name, const std::string &local);

private:
    TempFolder m_folder;
    std::string m_path;
};

} // namespace velmaro::test
