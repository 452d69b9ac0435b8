#include "cp932.h"

namespace velmaro {

bool IsCharBoundary(std::string_view s, std::size_t index) noexcept
{
    if (index > s.size())
        return false;
    std::size_t i = 0;
    while (i < index)
        i += CharLength(s, i);
    return i == index;
}

std::size_t AnsiPos(std::string_view sub, std::string_view s) noexcept
{
    if (sub.empty() || s.empty() || sub.size() > s.size())
        return 0;
    // One character at a time: a candidate is tested only where a character
    // begins, so a trail byte never starts an occurrence. Names are short, and
    // a plain compare beats a library call paid for every candidate.
    const std::size_t m = sub.size();
    const std::size_t last = s.size() - m;
    const char first = sub.front();
    std::size_t i = 0;
    while (i <= last) {
        if (s[i] == first) {
            std::size_t k = 1;
            while (k < m && s[i + k] == sub[k])
                ++k;
            if (k == m)
                return i + 1;
        }
        i += CharLength(s, i);
    }
    return 0;
}

namespace {

// Index of the last single-byte character of \p s that is "\" or ":", or
// also "." with \p dot; npos when there is none. Walks forwards so that trail
// bytes are never mistaken for delimiters. Plain comparisons rather than a
// search of a delimiter set: this runs once for every name of a list.
std::size_t lastDelimiter(std::string_view s, bool dot) noexcept
{
    std::size_t found = std::string_view::npos;
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\\' || c == ':' || (dot && c == '.'))
            found = i;
        i += CharLength(s, i);
    }
    return found;
}

} // namespace

std::string_view ExtractFileName(std::string_view path) noexcept
{
    const std::size_t at = lastDelimiter(path, false);
    return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string_view ExtractFileExt(std::string_view name) noexcept
{
    const std::size_t at = lastDelimiter(name, true);
    if (at == std::string_view::npos || name[at] != '.')
        return {};
    return name.substr(at);
}

std::size_t BaseLength(std::string_view name) noexcept
{
    return name.size() - ExtractFileExt(name).size();
}

std::string ChangeFileExt(std::string_view name, std::string_view ext)
{
    std::string result(name.substr(0, BaseLength(name)));
    result.append(ext);
    return result;
}

} // namespace velmaro
