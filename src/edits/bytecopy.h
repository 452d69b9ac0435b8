#pragma once

#include <cstddef>
#include <cstdint>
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

/// True when \p text holds a zero byte. A word at a time, the last word
/// overlapping the one before it, so that no byte goes through a loop of its
/// own in a text of four bytes or more.
inline bool HoldsZeroByte(std::string_view text) noexcept
{
    const std::size_t n = text.size();
    const char *s = text.data();
    // The high bit of each zero byte, exactly: no carry crosses a byte.
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Fu;
    const auto zeros = [](std::uint64_t word) { return ~(((word & Low7) + Low7) | word | Low7); };
    if (n >= 8) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&word, s + i, 8);
            if (zeros(word) != 0)
                return true;
        }
        std::memcpy(&word, s + n - 8, 8);
        return zeros(word) != 0;
    }
    if (n >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, s, 4);
        std::memcpy(&last, s + n - 4, 4);
        return zeros(first | std::uint64_t { last } << 32) != 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == 0)
            return true;
    }
    return false;
}

} // namespace velmaro
