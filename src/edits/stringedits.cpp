#include "stringedits.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "bytecopy.h"
#include "cp932.h"
#include "textsearch.h"

namespace velmaro {
namespace {

// The result of an operation that writes into a buffer, as a value.
template <typename Operation> std::string Returned(Operation operation)
{
    std::string out;
    operation(out);
    return out;
}

// out := a + b + c. Resizing from the previous name rarely needs more room.
void Concat(std::string &out, std::string_view a, std::string_view b, std::string_view c)
{
    out.resize(a.size() + b.size() + c.size());
    CopyBytes(CopyBytes(CopyBytes(out.data(), a), b), c);
}

// Bit k set when byte k of the eight bytes at \p p equals the byte that
// \p pattern repeats: eight candidates in one compare.
std::uint64_t matchBits(const char *p, std::uint64_t pattern) noexcept
{
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Fu;
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    const std::uint64_t x = word ^ pattern;
    // The high bit of each byte of x that is 0, with no carry between bytes,
    // so that every bit is exact, not only the lowest.
    const std::uint64_t zero = ~(((x & Low7) + Low7) | x | Low7);
    return ((zero >> 7) * 0x0102040810204080u) >> 56;
}

// Calls found(at) with the 0-based index of each occurrence of \p sub in
// \p text, left to right and without overlap, or of the first one only
// unless \p all. Each occurrence is the one FindText finds in the rest behind
// the previous occurrence, read as a text of its own: its first byte counts
// as a character start. One pass over the text, where the candidates of up to
// 64 bytes come out of a few word compares: a name with many occurrences
// costs about one search, not one per occurrence.
template <typename Found>
void forEachOccurrence(std::string_view sub, std::string_view text, bool all, Found found)
{
    const std::size_t m = sub.size();
    const std::size_t n = text.size();
    if (m == 0 || m > n)
        return;
    const char *p = text.data();
    const char first = sub.front();
    const std::uint64_t pattern = 0x0101010101010101u * static_cast<unsigned char>(first);
    const std::size_t end = n - m + 1; // one past the last place an occurrence can begin
    std::size_t from = 0; // no occurrence begins before: the previous one ends here
    std::size_t known = 0; // a character start at or before every later candidate
    for (std::size_t block = 0; block < end; block += 64) {
        const std::size_t count = std::min<std::size_t>(end - block, 64);
        std::uint64_t candidates = 0;
        if (std::endian::native == std::endian::little && n >= 8) {
            for (std::size_t k = 0; k < count; k += 8) {
                // The last word of the text stands in for one that would run
                // past its end; its bytes before block + k shift out.
                const std::size_t at = std::min(block + k, n - 8);
                candidates |= (matchBits(p + at, pattern) >> (block + k - at)) << k;
            }
        } else {
            for (std::size_t k = 0; k < count; ++k)
                candidates |= static_cast<std::uint64_t>(p[block + k] == first) << k;
        }
        if (count < 64)
            candidates &= (std::uint64_t { 1 } << count) - 1;
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(candidates));
            if (at < from)
                continue;
            std::size_t k = 1;
            while (k < m && p[at + k] == sub[k])
                ++k;
            if (k != m)
                continue;
            // FindText's test: an even run of lead-range bytes since the last
            // known character start puts the candidate on a boundary.
            std::size_t start = at;
            while (start > known && IsLeadByte(static_cast<unsigned char>(p[start - 1])))
                --start;
            if ((at - start) % 2 != 0) {
                known = at + 1; // the candidate was a trail byte
                continue;
            }
            found(at);
            if (!all)
                return;
            from = at + m;
            known = from;
        }
    }
}

} // namespace

void InsertAt(
    std::string_view name, std::ptrdiff_t position, std::string_view text, std::string &out)
{
    const auto length = static_cast<std::ptrdiff_t>(name.size());
    const auto at = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(position - 1, 0, length));
    Concat(out, name.substr(0, at), text, name.substr(at));
}

std::string InsertAt(std::string_view name, std::ptrdiff_t position, std::string_view text)
{
    return Returned([&](std::string &out) { InsertAt(name, position, text, out); });
}

void DeleteBytes(
    std::string_view name, std::ptrdiff_t start, std::ptrdiff_t count, std::string &out)
{
    const auto length = static_cast<std::ptrdiff_t>(name.size());
    if (length == 0 || start < 1 || start > length || count <= 0) {
        out.assign(name);
        return;
    }
    const auto from = static_cast<std::size_t>(start - 1);
    const auto removed = static_cast<std::size_t>(std::min(count, length - start + 1));
    Concat(out, name.substr(0, from), {}, name.substr(from + removed));
}

std::string DeleteBytes(std::string_view name, std::ptrdiff_t start, std::ptrdiff_t count)
{
    return Returned([&](std::string &out) { DeleteBytes(name, start, count, out); });
}

void DeleteLastBytes(std::string_view name, std::ptrdiff_t count, std::string &out)
{
    // Counts of at most 999 against names far shorter than PTRDIFF_MAX: the
    // start cannot overflow.
    DeleteBytes(name, static_cast<std::ptrdiff_t>(name.size()) - count + 1, count, out);
}

std::string DeleteLastBytes(std::string_view name, std::ptrdiff_t count)
{
    return Returned([&](std::string &out) { DeleteLastBytes(name, count, out); });
}

void SwapAround(std::string_view name, std::string_view delimiter, std::string &out)
{
    const std::size_t pos = FindText(delimiter, name);
    if (pos == 0) {
        out.assign(name);
        return;
    }
    const std::size_t before = pos - 1;
    Concat(out, name.substr(before + delimiter.size()), delimiter, name.substr(0, before));
}

std::string SwapAround(std::string_view name, std::string_view delimiter)
{
    return Returned([&](std::string &out) { SwapAround(name, delimiter, out); });
}

void StringReplace(std::string_view text, std::string_view oldText, std::string_view newText,
    bool replaceAll, std::string &out)
{
    if (newText.size() == oldText.size()) {
        // A character or a word replaced by one as long, the usual case: the
        // text as it is, each occurrence overwritten where it stands.
        out.assign(text);
        char *const p = out.data();
        forEachOccurrence(
            oldText, text, replaceAll, [&](std::size_t at) { CopyBytes(p + at, newText); });
        return;
    }
    // Room for the text with one occurrence replaced, and more only as
    // further occurrences come: the pieces go straight in, and a long new
    // text costs what it takes, not what every byte replaced would take.
    const std::size_t m = oldText.size();
    const std::size_t n = text.size();
    out.resize(n + (newText.size() > m ? newText.size() - m : 0));
    std::size_t length = 0; // bytes written
    std::size_t from = 0; // the text before it is written
    forEachOccurrence(oldText, text, replaceAll, [&](std::size_t at) {
        // This occurrence and the rest of the text behind it.
        const std::size_t need = length + (at - from) + newText.size() + (n - at - m);
        if (need > out.size())
            out.resize(std::max(need, out.size() * 2));
        char *p = out.data() + length;
        p = CopyBytes(p, text.substr(from, at - from));
        p = CopyBytes(p, newText);
        length = static_cast<std::size_t>(p - out.data());
        from = at + m;
    });
    const char *end = CopyBytes(out.data() + length, text.substr(from));
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string StringReplace(
    std::string_view text, std::string_view oldText, std::string_view newText, bool replaceAll)
{
    return Returned(
        [&](std::string &out) { StringReplace(text, oldText, newText, replaceAll, out); });
}

void LowerCase(std::string_view text, std::string &out)
{
    out.assign(text);
    char *p = out.data();
    const std::size_t n = out.size();
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at once (the search filter folds every name of
        // the list): no byte of such a word is part of a double-byte
        // character, and adding below 0x80 to bytes below 0x80 never carries
        // into the next byte.
        if (n - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, 8);
            if ((word & HighBits) == 0) {
                const std::uint64_t atLeastA = word + Ones * (0x80 - 'A');
                const std::uint64_t aboveZ = word + Ones * (0x7F - 'Z');
                word |= ((atLeastA ^ aboveZ) & HighBits) >> 2;
                std::memcpy(p + i, &word, 8);
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 'A' && c <= 'Z')
            p[i] = static_cast<char>(c - 'A' + 'a');
        else if (IsLeadByte(c))
            ++i; // its trail byte is no letter, whatever its value
        ++i;
    }
}

std::string LowerCase(std::string_view text)
{
    return Returned([&](std::string &out) { LowerCase(text, out); });
}

} // namespace velmaro
