#include "edits/stringedits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "edits/bytecopy.h"
#include "model/cp932.h"

namespace velmaro {
namespace {

// The result of an operation that writes into a buffer, as a value.
template <typename Operation> std::string Returned(Operation operation)
{
    std::string out;
    operation(out);
    return out;
}

// out := a + b + c + d, sized once and each piece copied once. Resizing
// from the previous name rarely needs more room. Inlined: most tools call it
// once per name, and its pieces are mostly short.
[[gnu::always_inline]] inline void Concat(std::string &out, std::string_view a, std::string_view b,
    std::string_view c, std::string_view d)
{
    out.resize(a.size() + b.size() + c.size() + d.size());
    CopyBytes(CopyBytes(CopyBytes(CopyBytes(out.data(), a), b), c), d);
}

} // namespace

void InsertAt(std::string_view name, std::ptrdiff_t position, std::string_view text,
    std::string &out, std::string_view suffix)
{
    const auto length = static_cast<std::ptrdiff_t>(name.size());
    const auto at = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(position - 1, 0, length));
    Concat(out, name.substr(0, at), text, name.substr(at), suffix);
}

std::string InsertAt(std::string_view name, std::ptrdiff_t position, std::string_view text)
{
    return Returned([&](std::string &out) { InsertAt(name, position, text, out); });
}

void DeleteBytes(std::string_view name, std::ptrdiff_t start, std::ptrdiff_t count,
    std::string &out, std::string_view suffix)
{
    const auto length = static_cast<std::ptrdiff_t>(name.size());
    if (length == 0 || start < 1 || start > length || count <= 0) {
        Concat(out, name, {}, {}, suffix);
        return;
    }
    const auto from = static_cast<std::size_t>(start - 1);
    const auto removed = static_cast<std::size_t>(std::min(count, length - start + 1));
    Concat(out, name.substr(0, from), name.substr(from + removed), {}, suffix);
}

std::string DeleteBytes(std::string_view name, std::ptrdiff_t start, std::ptrdiff_t count)
{
    return Returned([&](std::string &out) { DeleteBytes(name, start, count, out); });
}

void DeleteLastBytes(
    std::string_view name, std::ptrdiff_t count, std::string &out, std::string_view suffix)
{
    // Counts of at most 999 against names far shorter than PTRDIFF_MAX: the
    // start cannot overflow.
    DeleteBytes(name, static_cast<std::ptrdiff_t>(name.size()) - count + 1, count, out, suffix);
}

std::string DeleteLastBytes(std::string_view name, std::ptrdiff_t count)
{
    return Returned([&](std::string &out) { DeleteLastBytes(name, count, out); });
}

void SwapAround(
    std::string_view name, std::string_view delimiter, std::string &out, std::string_view suffix)
{
    // AnsiPos, through the search it is made of: inline, for a tool that
    // swaps every name of a list.
    std::size_t before = std::string_view::npos;
    ForEachOccurrence(delimiter, name, false, [&before](std::size_t at) { before = at; });
    if (before == std::string_view::npos) {
        Concat(out, name, {}, {}, suffix);
        return;
    }
    Concat(out, name.substr(before + delimiter.size()), delimiter, name.substr(0, before), suffix);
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
        ForEachOccurrence(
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
    ForEachOccurrence(oldText, text, replaceAll, [&](std::size_t at) {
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

char *LowerCase(std::string_view text, char *dest) noexcept
{
    const char *s = text.data();
    const std::size_t n = text.size();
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
            std::memcpy(&word, s + i, 8);
            if ((word & HighBits) == 0) {
                const std::uint64_t atLeastA = word + Ones * (0x80 - 'A');
                const std::uint64_t aboveZ = word + Ones * (0x7F - 'Z');
                word |= ((atLeastA ^ aboveZ) & HighBits) >> 2;
                std::memcpy(dest + i, &word, 8);
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(s[i]);
        dest[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (IsLeadByte(c) && i + 1 < n) {
            ++i;
            dest[i] = s[i]; // its trail byte is no letter, whatever its value
        }
        ++i;
    }
    return dest + n;
}

void LowerCase(std::string_view text, std::string &out)
{
    out.resize(text.size());
    LowerCase(text, out.data());
}

std::string LowerCase(std::string_view text)
{
    return Returned([&](std::string &out) { LowerCase(text, out); });
}

} // namespace velmaro
