#include "searchfilter.h"

#include "cp932.h"
#include "stringedits.h"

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
            found = AnsiPos(m_text, m_folded) > 0;
        } else {
            found = AnsiPos(m_text, name) > 0;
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
    // The remaining rows move up over the dropped ones, each with its file's
    // name on disk: a row still stands for the very same file.
    list.keepRows([&](std::string_view name) {
        // A row without a name (the empty list's blank row) is never kept.
        return !name.empty() && matcher.passes(name);
    });
}

} // namespace velmaro
