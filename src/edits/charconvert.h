#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "edits/charmap.h"

// Full-width/half-width and case conversion of code page 932 text. Each
// conversion is a CharMap built once, on first use, from ICU's Unicode data
// and applied byte-wise; a mapping is kept only when code page 932 holds its
// result exactly, so every conversion turns code page 932 into code page 932.
namespace velmaro {

enum class WidthDirection { ToHalfWidth, ToFullWidth };
enum class CaseDirection { ToLower, ToUpper };

/// The width table of \p direction, derived from ICU's "Fullwidth-Halfwidth"
/// and "Halfwidth-Fullwidth" transliterators: ASCII letters, digits and
/// symbols and their full-width forms (0x5C and 0x7E pair with ＼ 81 5F and
/// ～ 81 60), the space and the ideographic space, half-width and full-width
/// katakana with their punctuation. Towards half-width a voiced or semi-voiced
/// kana splits into a kana and a mark (ガ -> ｶﾞ); towards full-width a
/// half-width kana and its mark join where code page 932 has the joined kana
/// (ｶﾞ -> ガ, but ﾜﾞ -> ワﾞ), and a lone mark stays half-width. Results code
/// page 932 lacks (￥ -> ¥, ￢ -> ¬, ← -> ￩) leave the character as it is.
[[nodiscard]] const CharMap &WidthMap(WidthDirection direction);

/// The width tool's conversion: the width table of \p direction (WidthMap),
/// with the combining sound marks U+3099 and U+309A treated as ﾞ and ﾟ are.
/// Names written on a Mac hold a voiced kana decomposed (が as か + U+3099),
/// and the list holds each mark as a code of the user-defined area. Towards
/// full width a kana (hiragana, katakana or half-width katakana) and a mark
/// right after it join into the one composed kana where code page 932 has it
/// (か+U+3099 -> が, ｶ+U+3099 -> ガ, ウ+U+3099 -> ヴ, は+U+309A -> ぱ); a mark
/// that joins nothing stays (ワ+U+3099, a mark after a letter). Towards half
/// width each mark after a kana becomes ﾞ or ﾟ (カ+U+3099 -> ｶﾞ, か+U+3099
/// -> かﾞ). Nothing else is normalised. The marks' codes are taken as they
/// stand when the conversion is made.
class WidthConversion {
public:
    explicit WidthConversion(WidthDirection direction);

    /// As CharMap::writeTerminated with the width table, the marks treated
    /// first: writes \p text converted to \p dest (room for
    /// CharMap::MaxReplacement bytes per byte of \p text) and returns the
    /// bytes up to the first zero byte, or npos when all that was written is
    /// longer than \p limit.
    std::size_t writeTerminated(std::string_view text, char *dest, std::size_t limit) const;

    /// \p text converted, zero bytes and all.
    [[nodiscard]] std::string apply(std::string_view text) const;

private:
    // \p text with the marks treated, into \p out; false, with \p out
    // unspecified, when \p text holds no mark after a kana.
    bool treatMarks(std::string_view text, std::string &out) const;

    const CharMap &m_map;
    WidthDirection m_direction;
    // The codes of U+3099 and U+309A, or none while no name holds them.
    std::optional<std::array<char, 2>> m_marks[2];
};

/// The case table of \p direction: every code page 932 character that is an
/// upper-case or lower-case letter (A-Z and a-z, full-width Latin, Greek and
/// Cyrillic) maps to the other case where code page 932 holds it. Kanji, kana,
/// digits and number forms such as Roman numerals keep their bytes.
[[nodiscard]] const CharMap &CaseMap(CaseDirection direction);

/// \p text with each full-width character that has a half-width form replaced
/// by it (WidthConversion). Bytes that form no character pass through
/// unchanged. The result may be up to twice as long (ガ -> ｶﾞ keeps 2 bytes;
/// ｱ is 1).
[[nodiscard]] std::string ToHalfWidth(std::string_view text);

/// \p text with each half-width character that has a full-width form replaced
/// by it (WidthConversion). The result is at most twice as long as \p text.
[[nodiscard]] std::string ToFullWidth(std::string_view text);

/// \p text in lower case (CaseMap): A-Z always, full-width Latin, Greek and
/// Cyrillic letters too; the length in bytes never changes, and the second
/// byte of a double-byte character is never changed on its own (ア 83 41 stays).
[[nodiscard]] std::string AnsiLowerCase(std::string_view text);

/// \p text in upper case, the counterpart of AnsiLowerCase.
[[nodiscard]] std::string AnsiUpperCase(std::string_view text);

} // namespace velmaro
