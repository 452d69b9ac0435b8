#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Byte copies for the per-name loops of the tools. Names and their pieces are
// mostly shorter than 17 bytes: moving them in one or two fixed-size words
// costs a fraction of a library call per piece, and the tools copy several
// pieces per row. Inline for that reason.
namespace velmaro {

/// Copies \p src to \p dest, which must have room for it and must not overlap
/// it; returns the end of the copy in \p dest.
inline char *CopyBytes(char *dest, std::string_view src) noexcept
{
    const std::size_t n = src.size();
    const char *s = src.data();
    if (n >= 8 && n <= 16) {
        std::memcpy(dest, s, 8);
        std::memcpy(dest + n - 8, s + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(dest, s, 4);
        std::memcpy(dest + n - 4, s + n - 4, 4);
    } else if (n > 16) {
        std::memcpy(dest, s, n);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            dest[i] = s[i];
    }
    return dest + n;
}

} // namespace velmaro
