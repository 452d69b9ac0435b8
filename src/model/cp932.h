#pragma once

#include <cstddef>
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

/// True when byte \p index of \p s begins a character: it is not the second
/// byte of a double-byte character. Scans from the start of \p s. A lead byte
/// as the last byte of \p s is a character of its own. \p index equal to the
/// size of \p s (the end) is a boundary; an index past the end is none.
[[nodiscard]] bool IsCharBoundary(std::string_view s, std::size_t index) noexcept;

/// The 1-based byte position of the first occurrence of \p sub in \p s that
/// begins on a character boundary; an occurrence whose first byte is the
/// second byte of a double-byte character does not count. 0 when \p sub or
/// \p s is empty or there is no such occurrence.
[[nodiscard]] std::size_t AnsiPos(std::string_view sub, std::string_view s) noexcept;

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
