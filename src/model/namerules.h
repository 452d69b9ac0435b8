#pragma once

#include <string_view>

namespace velmaro {

/// The warning shown for a name that holds a forbidden character: 51 bytes
/// of code page 932, two lines joined by CR LF.
inline constexpr std::string_view InvalidCharsMessage
    = "\\ ? / \" : < > * |\x81\x40\x82\xCD\r\n"
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xC9\x82\xCD\x8E\x67\x97\x70"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";

/// The nine characters that a file name may not hold, in the order in which
/// IsValidNameText looks for them.
inline constexpr std::string_view ForbiddenNameChars = "\\?/\":<>*|";

/// True when the code page 932 text \p text holds none of the nine forbidden
/// characters as a character of its own (0x5C or 0x7C as the second byte of a
/// double-byte character does not count). The empty text is valid.
[[nodiscard]] bool IsValidNameText(std::string_view text) noexcept;

} // namespace velmaro
