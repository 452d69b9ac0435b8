#include "textsearch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cp932.h"

namespace velmaro {
namespace {

constexpr std::uint64_t Ones = 0x0101010101010101u;
constexpr std::uint64_t HighBits = 0x8080808080808080u;

// Index of the first byte equal to \p byte in [at, end) of \p p, or \p end.
// Reads whole words of the \p size bytes at \p p: eight bytes at a time,
// because every name of a long list is searched and most of its bytes are no
// candidate at all.
std::size_t findByte(
    const char *p, std::size_t at, std::size_t end, std::size_t size, char byte) noexcept
{
    const std::uint64_t pattern = Ones * static_cast<unsigned char>(byte);
    while (std::endian::native == std::endian::little && at < end && size - at >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + at, 8);
        const std::uint64_t x = word ^ pattern;
        // The lowest flagged byte is always a true zero byte of x: a false
        // flag needs a borrow, and a borrow only runs upwards from a zero.
        const std::uint64_t zeros = (x - Ones) & ~x & HighBits;
        if (zeros != 0)
            return std::min(at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8, end);
        at += 8;
    }
    while (at < end && p[at] != byte)
        ++at;
    return at;
}

} // namespace

std::size_t FindText(std::string_view sub, std::string_view s) noexcept
{
    const std::size_t m = sub.size();
    const std::size_t n = s.size();
    if (m == 0 || n == 0 || m > n)
        return 0;
    // A byte right after one that cannot be a lead byte starts a character:
    // that byte ended a single-byte character or a double-byte one. From
    // there on, a run of bytes in the lead range pairs up lead and trail, so
    // a candidate starts a character when an even number of such bytes stand
    // before it. Scanning back only to the last known character start reads
    // each byte at most once for the boundaries.
    const char *p = s.data();
    const char *q = sub.data();
    std::size_t known = 0; // a character start at or before every later candidate
    // One past the last place where an occurrence can begin.
    const std::size_t end = n - m + 1;
    for (std::size_t at = findByte(p, 0, end, n, q[0]); at < end;
         at = findByte(p, at + 1, end, n, q[0])) {
        // Names and texts are short: a plain loop beats a library compare
        // that pays its call for every candidate.
        std::size_t k = 1;
        while (k < m && p[at + k] == q[k])
            ++k;
        if (k != m)
            continue;
        std::size_t start = at;
        while (start > known && IsLeadByte(static_cast<unsigned char>(p[start - 1])))
            --start;
        if ((at - start) % 2 == 0)
            return at + 1;
        // The candidate is the trail byte of the character before it.
        known = at + 1;
    }
    return 0;
}

} // namespace velmaro
