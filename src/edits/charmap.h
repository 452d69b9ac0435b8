#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmaro {

/// A code page 932 -> code page 932 replacement table, applied character by
/// character. A character is a single byte, or a lead byte (0x81-0x9F,
/// 0xE0-0xFC) with the byte after it; a lead byte as the last byte is a
/// character of its own. Each character, and each pair of two single-byte
/// characters, may be given a replacement of 1 or 2 bytes; everything without
/// one, including byte sequences that form no valid character, is copied
/// unchanged. Trail bytes are never looked at on their own.
class CharMap {
public:
    /// The longest replacement, in bytes.
    static constexpr std::size_t MaxReplacement = 2;

    /// A table that replaces nothing.
    CharMap();

    /// Replaces the character \p from (1 byte, or a lead byte and a trail byte
    /// 0x40-0xFC) by \p to (1 to MaxReplacement bytes). Returns false and
    /// changes nothing when either does not fit those rules.
    bool set(std::string_view from, std::string_view to);

    /// Replaces the two single-byte characters \p from (say a half-width kana
    /// and a sound mark) by \p to when they stand side by side; the pair wins
    /// over the characters' own replacements. Returns false and changes
    /// nothing when \p from is not two single-byte characters or \p to does
    /// not hold 1 to MaxReplacement bytes.
    bool setPair(std::string_view from, std::string_view to);

    /// Number of characters and pairs whose replacement differs from them.
    [[nodiscard]] std::size_t size() const noexcept { return m_count; }

    /// Writes \p text, with every character or pair that has a replacement
    /// replaced, to \p dest, which must have room for MaxReplacement bytes per
    /// byte of \p text and must not overlap it. Returns the number of bytes
    /// written.
    std::size_t write(std::string_view text, char *dest) const noexcept;

    /// As write(), into a zero-terminated area of \p limit bytes: returns
    /// the bytes written up to the first zero byte, or npos when all that
    /// was written is longer than \p limit.
    std::size_t writeTerminated(
        std::string_view text, char *dest, std::size_t limit) const noexcept;

    /// \p text with every character or pair that has a replacement replaced.
    [[nodiscard]] std::string apply(std::string_view text) const;

private:
    struct Replacement {
        std::uint8_t length = 0;
        std::array<char, MaxReplacement> bytes {};
    };
    // What a byte starts when it stands where a character begins. The two
    // fixed-length kinds keep the common loop free of data-dependent steps.
    enum Kind : std::uint8_t { OneByte, TwoBytes, PairStart, Lead };

    void updateKind(unsigned char byte) noexcept;
    // write() without the path for printable texts.
    std::size_t writeAny(std::string_view text, char *dest) const noexcept;
    // The three below are inlined where they are used, where their branches
    // fold into the caller's.
    // Writes the replacements of the eight TwoBytes bytes at \p text.
    [[gnu::always_inline]] void writeTwoBytes(const unsigned char *text, char *dest) const noexcept;
    // Maps the eight bytes at \p text, single-byte characters none of which
    // starts a pair, to \p dest when they all take one byte or all take two;
    // returns that width, or 0, having written nothing, when they do not.
    [[gnu::always_inline]] std::size_t writeWord(
        const unsigned char *text, char *dest) const noexcept;
    // Maps \p text, n >= 8 bytes, to \p dest when it is all printable ASCII
    // and the table maps all of that alike (by a shift, or to two bytes
    // each); returns the bytes written, or 0 when it does not, having
    // written an unspecified part of \p dest.
    [[gnu::always_inline]] std::size_t writePrintable(
        const unsigned char *text, std::size_t n, char *dest) const noexcept;
    void updatePrintable() noexcept;
    [[nodiscard]] static bool isPrintableAscii(std::uint64_t word) noexcept;
    [[nodiscard]] std::uint64_t shiftPrintable(std::uint64_t word) const noexcept;

    static bool makeReplacement(std::string_view to, Replacement &r) noexcept;

    // Every entry starts as the character itself, so that applying the table
    // needs no test for "no replacement".
    std::array<Replacement, 256> m_single {};
    std::array<Kind, 256> m_kind {};
    std::array<char, 256> m_byte {}; // the replacement of a OneByte byte
    // The replacement of a TwoBytes byte, its two bytes in memory order.
    std::array<std::uint16_t, 256> m_twoBytes {};
    // When every printable ASCII byte (0x20-0x7E), the bulk of most names, is
    // OneByte and maps to itself except those from m_shiftFirst to
    // m_shiftLast, which all move by m_shift (a case table's letters; none
    // move in a half-width table), eight of them map with a few word
    // operations and no table at all.
    // Without such a run, m_shift is 0 and the bounds play no part.
    // Otherwise, when every printable ASCII byte is TwoBytes (a full-width
    // table), eight of them map by lookups alone.
    bool m_printableShifts = true;
    bool m_printableTwoBytes = false;
    unsigned char m_shiftFirst = 0x20;
    unsigned char m_shiftLast = 0x20;
    int m_shift = 0;
    std::vector<Replacement> m_double; // 60 lead bytes x 256, by DoubleIndex
    std::vector<Replacement> m_pairs; // first byte x 256 + second byte; empty until used
    std::size_t m_count = 0;
    bool m_writesZero = false; // some replacement holds a zero byte
};

} // namespace velmaro
