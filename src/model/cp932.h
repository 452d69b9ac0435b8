#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Byte-level rules of code page 932 (Shift-JIS) names. A name is a byte
// string; positions are 1-based, lengths count bytes, and a double-byte
// character counts 2. Nothing here moves a position to a character boundary.
namespace velmaro {

/// True when \p byte starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
[[nodiscard]] constexpr bool IsLeadByte(unsigned char byte) noexcept
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

/// True when \p byte can be the second byte of a double-byte character
/// (0x40-0x7E, 0x80-0xFC). A lead byte is followed by its second byte
/// whatever that byte is; this tells only whether the pair is a valid code.
[[nodiscard]] constexpr bool IsTrailByte(unsigned char byte) noexcept
{
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

/// The length in bytes of the character that begins at byte \p index of \p s
/// (which must lie inside \p s): 2 for a lead byte with a byte after it, else
/// 1. A lead byte as the last byte is a character of its own. Every walk over
/// the characters of a name steps with this.
[[nodiscard]] constexpr std::size_t CharLength(std::string_view s, std::size_t index) noexcept
{
    return IsLeadByte(static_cast<unsigned char>(s[index])) && index + 1 < s.size() ? 2 : 1;
}

/// The user-defined area of code page 932: the double-byte codes of the lead
/// bytes 0xF0-0xF9, 1,880 in all. The program gives them, one by one, to the
/// characters that code page 932 lacks (see encoding.h).
inline constexpr std::size_t UserAreaCodeCount = 10 * 188;

/// True when \p lead and \p trail form a code of the user-defined area.
[[nodiscard]] constexpr bool IsUserAreaCode(unsigned char lead, unsigned char trail) noexcept
{
    return lead >= 0xF0 && lead <= 0xF9 && IsTrailByte(trail);
}

/// The index (0 to UserAreaCodeCount - 1) of the user-defined code (\p lead,
/// \p trail), which IsUserAreaCode must accept: codes count up with the
/// second byte, then the lead byte, as code page 932 numbers them.
[[nodiscard]] constexpr std::size_t UserAreaIndex(unsigned char lead, unsigned char trail) noexcept
{
    return (lead - 0xF0u) * 188u + (trail < 0x80 ? trail - 0x40u : trail - 0x41u);
}

/// The two bytes of the user-defined code of index \p index (below
/// UserAreaCodeCount), the inverse of UserAreaIndex.
[[nodiscard]] constexpr std::array<char, 2> UserAreaCode(std::size_t index) noexcept
{
    const std::size_t trail = index % 188;
    return { static_cast<char>(0xF0 + index / 188),
        static_cast<char>(trail < 0x3F ? 0x40 + trail : 0x41 + trail) };
}

/// True when byte \p index of \p s begins a character: it is not the second
/// byte of a double-byte character. Scans from the start of \p s. A lead byte
/// as the last byte of \p s is a character of its own. \p index equal to the
/// size of \p s (the end) is a boundary; an index past the end is none.
[[nodiscard]] bool IsCharBoundary(std::string_view s, std::size_t index) noexcept;

/// The 1-based byte position of the first occurrence of \p sub in \p s that
/// begins on a character boundary; an occurrence whose first byte is the
/// second byte of a double-byte character does not count. 0 when \p sub or
/// \p s is empty or there is no such occurrence. The one text search of the
/// program: the tools and the filter search every name of a list with it,
/// and ForEachOccurrence is its walk over all occurrences.
[[nodiscard]] std::size_t AnsiPos(std::string_view sub, std::string_view s) noexcept;

namespace detail {

/// The index of the first byte \p c in bytes [\p from, \p end) of \p p;
/// \p end when there is none, also when \p from lies past \p end. Eight
/// bytes at a time, the last few as the last eight bytes before \p end when
/// there are that many: names are short, and for them this costs a fraction
/// of a call to memchr.
inline std::size_t FindByte(const char *p, std::size_t from, std::size_t end, char c) noexcept
{
    // The search behind an occurrence near the end starts past it.
    if (from >= end)
        return end;
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr bool little = std::endian::native == std::endian::little;
    const std::uint64_t pattern = Ones * static_cast<unsigned char>(c);
    // The high bit of each byte c in the eight bytes at \p at, exactly: no
    // carry crosses a byte.
    const auto matches = [p, pattern](std::size_t at) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + at, 8);
        word ^= pattern; // a zero byte where c stands
        return ~(((word & Low7) + Low7) | word | Low7);
    };
    const auto first = [](std::uint64_t bits) {
        return static_cast<std::size_t>(
            (little ? std::countr_zero(bits) : std::countl_zero(bits)) / 8);
    };
    if (end >= 8) {
        for (; end - from >= 8; from += 8) {
            if (const std::uint64_t bits = matches(from))
                return from + first(bits);
        }
        if (from == end)
            return end;
        // The bytes of the last word that lie before from are left out.
        const auto before = static_cast<int>(8 * (8 - (end - from)));
        const std::uint64_t bits = matches(end - 8)
            & (little ? ~std::uint64_t { 0 } << before : ~std::uint64_t { 0 } >> before);
        return bits != 0 ? end - 8 + first(bits) : end;
    }
    for (; from < end; ++from) {
        if (p[from] == c)
            return from;
    }
    return end;
}

} // namespace detail

/// Calls \p found(at) with the 0-based index of each occurrence of \p sub in
/// \p text, left to right and without overlap: each is the first that AnsiPos
/// finds in the rest of \p text behind the previous one, so an occurrence
/// always begins on a character boundary. With \p all false, only the first.
template <typename Found>
void ForEachOccurrence(std::string_view sub, std::string_view text, bool all, Found found)
{
    const std::size_t m = sub.size();
    const std::size_t n = text.size();
    if (m == 0 || m > n)
        return;
    // A candidate is a place where the first byte of sub stands and the rest
    // follows; only such a one is tested for a character start. A byte right
    // after one that cannot be a lead byte starts a character, and from there
    // on a run of lead-range bytes pairs up lead and second byte: the
    // candidate starts a character when an even number of such bytes stand
    // before it. Looking back only to the last known start reads each byte at
    // most once more. Behind an occurrence the rest of the text is searched
    // as a text of its own, so its first byte is a known start.
    const char *p = text.data();
    const std::size_t end = n - m + 1; // one past the last place an occurrence can begin
    std::size_t known = 0; // a character start at or before every later candidate
    std::size_t at = 0;
    while ((at = detail::FindByte(p, at, end, sub.front())) < end) {
        std::size_t k = 1;
        while (k < m && p[at + k] == sub[k])
            ++k;
        if (k != m) {
            ++at;
            continue;
        }
        std::size_t start = at;
        while (start > known && IsLeadByte(static_cast<unsigned char>(p[start - 1])))
            --start;
        if ((at - start) % 2 != 0) {
            known = ++at; // the candidate was the second byte of a character
            continue;
        }
        found(at);
        if (!all)
            return;
        at += m;
        known = at;
    }
}

/// The file name of \p path: the bytes after its last "\" or ":" (trail bytes
/// 0x5C of double-byte characters are no "\"); the whole path when it holds
/// neither.
[[nodiscard]] std::string_view ExtractFileName(std::string_view path) noexcept;

/// The extension of \p name: from its last "." to the end, dot included,
/// when no "\" or ":" stands after that dot; else empty. ".profile" is all
/// extension.
[[nodiscard]] std::string_view ExtractFileExt(std::string_view name) noexcept;

/// \p name with its extension (ExtractFileExt) replaced by \p ext. With an
/// empty \p ext: the name less its extension, the whole name when it has none.
[[nodiscard]] std::string ChangeFileExt(std::string_view name, std::string_view ext);

/// Byte length of \p name less its extension.
[[nodiscard]] std::size_t BaseLength(std::string_view name) noexcept;

} // namespace velmaro
