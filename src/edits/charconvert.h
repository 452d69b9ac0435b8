#pragma once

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

/// The case table of \p direction: every code page 932 character that is an
/// upper-case or lower-case letter (A-Z and a-z, full-width Latin, Greek and
/// Cyrillic) maps to the other case where code page 932 holds it. Kanji, kana,
/// digits and number forms such as Roman numerals keep their bytes.
[[nodiscard]] const CharMap &CaseMap(CaseDirection direction);

/// \p text with each full-width character that has a half-width form replaced
/// by it (WidthMap). Bytes that form no character pass through unchanged.
/// The result may be up to twice as long (ガ -> ｶﾞ keeps 2 bytes; ｱ is 1).
[[nodiscard]] std::string ToHalfWidth(std::string_view text);

/// \p text with each half-width character that has a full-width form replaced
/// by it (WidthMap). The result is at most twice as long as \p text.
[[nodiscard]] std::string ToFullWidth(std::string_view text);

/// \p text in lower case (CaseMap): A-Z always, full-width Latin, Greek and
/// Cyrillic letters too; the length in bytes never changes, and the second
/// byte of a double-byte character is never changed on its own (ア 83 41 stays).
[[nodiscard]] std::string AnsiLowerCase(std::string_view text);

/// \p text in upper case, the counterpart of AnsiLowerCase.
[[nodiscard]] std::string AnsiUpperCase(std::string_view text);

} // namespace velmaro
