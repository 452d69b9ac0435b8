#include "searchfilter.h"

#include <utility>

#include "stringedits.h"
#include "textsearch.h"

namespace velmaro {
namespace {

// The filter with its text folded once for all rows.
class Matcher {
public:
    explicit Matcher(const FilterOptions &options)
        : m_include(options.include)
        , m_ignoreCase(options.ignoreCase)
        , m_text(options.ignoreCase ? LowerCase(options.text) : options.text)
    {
    }

    [[nodiscard]] bool passes(std::string_view name)
    {
        bool found = false;
        if (m_ignoreCase) {
            LowerCase(name, m_folded);
            found = FindText(m_text, m_folded) > 0;
        } else {
            found = FindText(m_text, name) > 0;
        }
        return found == m_include;
    }

private:
    bool m_include;
    bool m_ignoreCase;
    std::string m_text;
    std::string m_folded; // reused for every name
};

} // namespace

void FilterRows(RenameList &list, const FilterOptions &options)
{
    Matcher matcher(options);
    const int rows = list.rowCount();
    int kept = 0;
    for (int row = 1; row < rows; ++row) {
        const std::string_view name = list.cell(RenameList::ColName, row);
        // A row without a name (the empty list's blank row) is never kept.
        if (name.empty() || !matcher.passes(name))
            continue;
        ++kept;
        if (kept == row) {
            // The row stays where it is: it only comes back as after a load.
            list.setCell(RenameList::ColNewName, kept, {});
            list.setCell(RenameList::ColCheck, kept, "1");
            continue;
        }
        // The row moves up over rows already passed. Its disk name travels
        // with it: the row still stands for the very same file.
        const std::string_view disk = list.diskName(row);
        const bool sameAsName = disk.data() == name.data() || disk == name;
        FileEntry file { std::string(name), sameAsName ? std::string() : std::string(disk) };
        list.setFile(kept, std::move(file));
    }
    list.setRowCount(kept + 1);
    if (kept == 0) {
        list.clearRow(1);
        list.setCell(RenameList::ColCheck, 1, "1");
    }
}

} // namespace velmaro
