#include "edits/charmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/cp932.h"

namespace velmaro {
namespace {

constexpr std::size_t LeadByteCount = 31 + 29; // 0x81-0x9F and 0xE0-0xFC

// Printable ASCII, and the word constants that test and map eight bytes.
constexpr int FirstPrintable = 0x20;
constexpr int LastPrintable = 0x7E;
constexpr std::uint64_t Ones = 0x0101010101010101u;
constexpr std::uint64_t HighBits = 0x8080808080808080u;

// Index of the double-byte character (lead, trail) in the double-byte table.
constexpr std::size_t DoubleIndex(unsigned char lead, unsigned char trail) noexcept
{
    const std::size_t leadIndex = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31u;
    return leadIndex * 256 + trail;
}

} // namespace

CharMap::CharMap()
    : m_double(LeadByteCount * 256)
{
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        m_single[byte] = Replacement { 1, { static_cast<char>(byte), 0 } };
        m_byte[byte] = static_cast<char>(byte);
        std::memcpy(&m_twoBytes[byte], m_single[byte].bytes.data(), 2);
        m_kind[byte] = IsLeadByte(byte) ? Lead : OneByte;
        if (!IsLeadByte(byte))
            continue;
        for (int t = 0; t < 256; ++t) {
            m_double[DoubleIndex(byte, static_cast<unsigned char>(t))]
                = Replacement { 2, { static_cast<char>(byte), static_cast<char>(t) } };
        }
    }
}

void CharMap::updateKind(unsigned char byte) noexcept
{
    if (m_kind[byte] == Lead || m_kind[byte] == PairStart)
        return;
    m_kind[byte] = m_single[byte].length == 1 ? OneByte : TwoBytes;
    m_byte[byte] = m_single[byte].bytes[0];
    std::memcpy(&m_twoBytes[byte], m_single[byte].bytes.data(), 2);
    if (byte >= FirstPrintable && byte <= LastPrintable)
        updatePrintable();
}

void CharMap::updatePrintable() noexcept
{
    m_printableShifts = false;
    m_printableTwoBytes = std::all_of(m_kind.begin() + FirstPrintable,
        m_kind.begin() + LastPrintable + 1, [](Kind kind) { return kind == TwoBytes; });
    int shift = 0;
    int first = -1;
    int last = -1;
    for (int c = FirstPrintable; c <= LastPrintable; ++c) {
        if (m_kind[c] != OneByte)
            return;
        const int moved = static_cast<unsigned char>(m_byte[c]) - c;
        if (moved == 0)
            continue;
        // A second run, or a gap inside the first, or another distance.
        if (first >= 0 && (last != c - 1 || moved != shift))
            return;
        if (first < 0) {
            first = c;
            shift = moved;
        }
        last = c;
    }
    m_printableShifts = true;
    m_shift = shift;
    m_shiftFirst = static_cast<unsigned char>(first < 0 ? FirstPrintable : first);
    m_shiftLast = static_cast<unsigned char>(first < 0 ? FirstPrintable : last);
}

bool CharMap::isPrintableAscii(std::uint64_t word) noexcept
{
    // For bytes below 0x80 no sum below overflows into the next byte: the
    // high bit of byte + 0x60 is set from 0x20 on, that of byte + 1 only for
    // 0x7F.
    return (word & HighBits) == 0 && ((word + Ones * 0x60) & HighBits) == HighBits
        && ((word + Ones) & HighBits) == 0;
}

std::uint64_t CharMap::shiftPrintable(std::uint64_t word) const noexcept
{
    // Bytes from m_shiftFirst on get their high bit from the first sum, bytes
    // past m_shiftLast from the second; the run is where they differ. Each
    // moved byte stays a byte (it is its replacement), so adding or taking
    // the distance never carries into the next byte.
    const std::uint64_t fromFirst = word + Ones * (0x80u - m_shiftFirst);
    const std::uint64_t pastLast = word + Ones * (0x7Fu - m_shiftLast);
    const std::uint64_t inRun = ((fromFirst ^ pastLast) & HighBits) >> 7;
    return m_shift >= 0 ? word + inRun * static_cast<std::uint64_t>(m_shift)
                        : word - inRun * static_cast<std::uint64_t>(-m_shift);
}

bool CharMap::makeReplacement(std::string_view to, Replacement &r) noexcept
{
    if (to.empty() || to.size() > MaxReplacement)
        return false;
    r.length = static_cast<std::uint8_t>(to.size());
    std::copy(to.begin(), to.end(), r.bytes.begin());
    return true;
}

bool CharMap::set(std::string_view from, std::string_view to)
{
    Replacement r;
    if (!makeReplacement(to, r))
        return false;
    Replacement *slot = nullptr;
    const auto first = from.empty() ? 0 : static_cast<unsigned char>(from[0]);
    if (from.size() == 1 && !IsLeadByte(first)) {
        slot = &m_single[first];
    } else if (from.size() == 2 && IsLeadByte(first)
        && IsTrailByte(static_cast<unsigned char>(from[1]))) {
        slot = &m_double[DoubleIndex(first, static_cast<unsigned char>(from[1]))];
    } else {
        return false;
    }
    const bool wasIdentity = std::string_view(slot->bytes.data(), slot->length) == from;
    const bool isIdentity = to == from;
    m_count = m_count + (wasIdentity && !isIdentity) - (!wasIdentity && isIdentity);
    *slot = r;
    m_writesZero = m_writesZero || to.find('\0') != std::string_view::npos;
    if (from.size() == 1)
        updateKind(first);
    return true;
}

bool CharMap::setPair(std::string_view from, std::string_view to)
{
    Replacement r;
    if (from.size() != 2 || IsLeadByte(static_cast<unsigned char>(from[0]))
        || IsLeadByte(static_cast<unsigned char>(from[1])) || !makeReplacement(to, r))
        return false;
    if (m_pairs.empty())
        m_pairs.resize(256 * 256);
    const auto first = static_cast<unsigned char>(from[0]);
    Replacement &slot = m_pairs[first * 256u + static_cast<unsigned char>(from[1])];
    if (slot.length == 0)
        ++m_count;
    slot = r;
    m_writesZero = m_writesZero || to.find('\0') != std::string_view::npos;
    m_kind[first] = PairStart;
    if (first >= FirstPrintable && first <= LastPrintable)
        updatePrintable();
    return true;
}

inline void CharMap::writeTwoBytes(const unsigned char *text, char *dest) const noexcept
{
    // Four replacements make a word, built in a register and stored whole.
    for (std::size_t half = 0; half < 8; half += 4) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t shift
                = std::endian::native == std::endian::little ? 16 * k : 16 * (3 - k);
            word |= std::uint64_t { m_twoBytes[text[half + k]] } << shift;
        }
        std::memcpy(dest + 2 * half, &word, 8);
    }
}

inline std::size_t CharMap::writeWord(const unsigned char *text, char *dest) const noexcept
{
    std::uint64_t word = 0;
    std::memcpy(&word, text, 8);
    const bool printable = isPrintableAscii(word);
    if (printable && m_printableShifts) {
        word = shiftPrintable(word);
        std::memcpy(dest, &word, 8);
        return 1;
    }
    // The bytes are taken from the word and the result is built in a local
    // array or a register: a store through char may alias the tables and
    // would hold every later load back.
    unsigned char in[8];
    std::memcpy(in, &word, 8);
    bool oneByte = true;
    bool twoBytes = true;
    if (printable && m_printableTwoBytes) {
        oneByte = false;
    } else {
        for (const unsigned char c : in) {
            oneByte = oneByte && m_kind[c] == OneByte;
            twoBytes = twoBytes && m_kind[c] == TwoBytes;
        }
    }
    if (oneByte) {
        unsigned char out[8];
        for (std::size_t k = 0; k < 8; ++k)
            out[k] = static_cast<unsigned char>(m_byte[in[k]]);
        std::memcpy(dest, out, 8);
        return 1;
    }
    if (twoBytes) {
        writeTwoBytes(text, dest);
        return 2;
    }
    return 0;
}

inline std::size_t CharMap::writePrintable(
    const unsigned char *text, std::size_t n, char *dest) const noexcept
{
    // Word by word, the last word being the last eight bytes, which overlap
    // the word before; a word that is not all printable ends the attempt,
    // and what was written so far is written over again by the caller.
    const auto eachWord = [text, n](auto map) {
        const auto one = [text, &map](std::size_t at) {
            std::uint64_t word = 0;
            std::memcpy(&word, text + at, 8);
            if (!isPrintableAscii(word))
                return false;
            map(word, at);
            return true;
        };
        // Most names take two words, and no loop.
        if (n <= 16)
            return one(0) && one(n - 8);
        for (std::size_t at = 0; n - at > 8; at += 8) {
            if (!one(at))
                return false;
        }
        return one(n - 8);
    };
    if (m_printableShifts) {
        const bool mapped = eachWord([this, dest](std::uint64_t word, std::size_t at) {
            word = shiftPrintable(word);
            std::memcpy(dest + at, &word, 8);
        });
        return mapped ? n : 0;
    }
    if (m_printableTwoBytes) {
        const bool mapped = eachWord([this, text, dest](std::uint64_t, std::size_t at) {
            writeTwoBytes(text + at, dest + 2 * at);
        });
        return mapped ? 2 * n : 0;
    }
    return 0;
}

std::size_t CharMap::write(std::string_view text, char *dest) const noexcept
{
    // Most names are all printable ASCII, which goes a word at a time with
    // no look at each byte's kind.
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    if (text.size() >= 8) {
        if (const std::size_t written = writePrintable(s, text.size(), dest))
            return written;
    }
    return writeAny(text, dest);
}

std::size_t CharMap::writeTerminated(
    std::string_view text, char *dest, std::size_t limit) const noexcept
{
    // A printable text holds no zero byte, and unless the table writes one
    // neither does what it maps to.
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    if (text.size() >= 8 && !m_writesZero) {
        if (const std::size_t written = writePrintable(s, text.size(), dest))
            return written <= limit ? written : std::string_view::npos;
    }
    const std::size_t length = writeAny(text, dest);
    if (length > limit)
        return std::string_view::npos;
    // The text is searched first: what was just written would be read back
    // before its stores have settled, and it can hold a zero byte only where
    // the text did or where the table writes one.
    if (!m_writesZero && detail::FindByte(text.data(), 0, text.size(), '\0') == text.size())
        return length;
    return detail::FindByte(dest, 0, length, '\0');
}

std::size_t CharMap::writeAny(std::string_view text, char *dest) const noexcept
{
    const std::size_t n = text.size();
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    char *p = dest;
    // Each byte read so far wrote at most two, so two more bytes always fit:
    // every replacement is stored as two bytes and p advances by its length.
    const auto put = [&p](const Replacement &r) {
        std::memcpy(p, r.bytes.data(), MaxReplacement);
        p += r.length;
    };
    std::size_t i = 0;
    while (i < n) {
        // Most names are mostly ASCII, which a case table maps byte for byte
        // and a width table byte for two: eight single-byte characters at a
        // time while all of them map alike. The last few bytes go as the last
        // eight of the text, over the output of the word just written, which
        // they partly repeat: the bytes they share map the same way again,
        // and so with the same width.
        std::size_t width = 0; // bytes that each byte of the last word took
        while (n - i >= 8 || (width != 0 && i < n)) {
            const std::size_t at = std::min(i, n - 8);
            const std::size_t shared = i - at;
            const std::size_t wordWidth = writeWord(s + at, p - shared * width);
            if (wordWidth == 0)
                break;
            width = wordWidth;
            p += (8 - shared) * width;
            i = at + 8;
        }
        // Runs that a case table maps byte for byte and a width table byte
        // for two.
        while (i < n && m_kind[s[i]] == OneByte) {
            *p++ = m_byte[s[i]];
            ++i;
        }
        while (i < n && m_kind[s[i]] == TwoBytes) {
            std::memcpy(p, &m_twoBytes[s[i]], 2);
            p += 2;
            ++i;
        }
        // Runs of double-byte characters: kanji, kana, full-width forms.
        while (i + 1 < n && m_kind[s[i]] == Lead) {
            // An invalid trail byte maps to itself: the pair passes unchanged.
            put(m_double[DoubleIndex(s[i], s[i + 1])]);
            i += 2;
        }
        if (i == n)
            break;
        const unsigned char c = s[i];
        switch (m_kind[c]) {
        case OneByte:
            *p++ = m_byte[c];
            ++i;
            break;
        case TwoBytes:
            std::memcpy(p, &m_twoBytes[c], 2);
            p += 2;
            ++i;
            break;
        case PairStart:
            // setPair() takes no lead byte as second byte, so a lead byte
            // after c finds no pair and starts a character of its own.
            if (i + 1 < n && m_pairs[c * 256u + s[i + 1]].length != 0) {
                put(m_pairs[c * 256u + s[i + 1]]);
                i += 2;
            } else {
                put(m_single[c]);
                ++i;
            }
            break;
        case Lead:
            if (i + 1 == n) {
                *p++ = static_cast<char>(c); // a lead byte as the last byte stays
                ++i;
                break;
            }
            // An invalid trail byte maps to itself: the pair passes unchanged.
            put(m_double[DoubleIndex(c, s[i + 1])]);
            i += 2;
            break;
        }
    }
    return static_cast<std::size_t>(p - dest);
}

std::string CharMap::apply(std::string_view text) const
{
    std::string out(text.size() * MaxReplacement, '\0');
    out.resize(write(text, out.data()));
    return out;
}

} // namespace velmaro
