#include "cp932.h"

#include <cstring>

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
    const std::size_t m = sub.size();
    const std::size_t n = s.size();
    if (m == 0 || n == 0 || m > n)
        return 0;
    // The library's byte search finds the candidates; only a candidate whose
    // bytes all match is tested for a character start. A byte right after one
    // that cannot be a lead byte starts a character, and from there on a run
    // of lead-range bytes pairs up lead and second byte: the candidate starts
    // a character when an even number of such bytes stand before it. Looking
    // back only to the last known start reads each byte at most once more.
    const char *p = s.data();
    const std::size_t end = n - m + 1; // one past the last place an occurrence can begin
    std::size_t known = 0; // a character start at or before every later candidate
    for (std::size_t at = 0; at < end; ++at) {
        const void *hit = std::memchr(p + at, sub.front(), end - at);
        if (!hit)
            return 0;
        at = static_cast<std::size_t>(static_cast<const char *>(hit) - p);
        std::size_t k = 1;
        while (k < m && p[at + k] == sub[k])
            ++k;
        if (k != m)
            continue;
        std::size_t start = at;
        while (start > known && IsLeadByte(static_cast<unsigned char>(p[start - 1])))
            --start;
        if ((at - start) % 2 == 0)
            return at + 1;
        known = at + 1; // the candidate was the second byte of a character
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
