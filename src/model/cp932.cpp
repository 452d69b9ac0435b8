#include "model/cp932.h"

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
    std::size_t pos = 0;
    ForEachOccurrence(sub, s, false, [&pos](std::size_t at) { pos = at + 1; });
    return pos;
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
