#include "edits/searchfilter.h"

#include <algorithm>

#include "model/cp932.h"
#include "edits/stringedits.h"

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
        if (m_ignoreCase) {
            // Folded into a buffer that only grows, so that most names cost
            // no sizing of it at all.
            if (m_folded.size() < name.size())
                m_folded.resize(std::max(name.size(), 2 * m_folded.size()));
            LowerCase(name, m_folded.data());
            name = std::string_view(m_folded.data(), name.size());
        }
        return contains(name) == m_include;
    }

private:
    // AnsiPos(m_text, text) > 0, through the search AnsiPos is made of:
    // inline, as this runs for every name of the list.
    [[nodiscard]] bool contains(std::string_view text) const
    {
        bool found = false;
        ForEachOccurrence(m_text, text, false, [&found](std::size_t) { found = true; });
        return found;
    }

    bool m_include;
    bool m_ignoreCase;
    std::string m_text;
    std::string m_folded; // reused for every name; longer than the name folded
};

} // namespace

void FilterRows(RenameList &list, const FilterOptions &options)
{
    Matcher matcher(options);
    // The remaining rows move up over the dropped ones, each with its file's
    // name on disk: a row still stands for the very same file.
    list.keepRows([&](std::string_view name) {
        // A row without a name (the empty list's blank row) is never kept.
        return !name.empty() && matcher.passes(name);
    });
}

} // namespace velmaro
