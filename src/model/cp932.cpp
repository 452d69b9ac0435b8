#include "cp932.h"

#include <cstring>

namespace velmaro {

bool IsCharBoundary(std::string_view s, std::size_t index) noexcept
{
    if (index > s.size())
        return false;
    std::size_t i = 0;
    while (i < index) {
        i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    }
    // A lead byte as the last byte steps one past the end; the end itself
    // still follows a whole character.
    return i == index || index == s.size();
}

std::size_t AnsiPos(std::string_view sub, std::string_view s) noexcept
{
    if (sub.empty() || s.empty() || sub.size() > s.size())
        return 0;
    const std::size_t last = s.size() - sub.size();
    const unsigned char first = static_cast<unsigned char>(sub.front());
    std::size_t i = 0;
    while (i <= last) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == first && std::memcmp(s.data() + i, sub.data(), sub.size()) == 0)
            return i + 1;
        i += IsLeadByte(c) ? 2 : 1;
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
        i += IsLeadByte(c) ? 2 : 1;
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
