#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two boundaries of the program's code page 932 names: the disk, whose
// names are bytes (UTF-8 on Linux desktops, now and then legacy Shift-JIS),
// and the screen, whose texts are Unicode (passed here as UTF-8).
// Conversions use the Microsoft table of code page 932 (ICU "windows-31j").
namespace velmaro {

/// The code page 932 name of a file whose name on disk is \p disk.
/// Valid UTF-8 converts exactly where code page 932 holds the characters and
/// gives one "?" per character it lacks (an emoji, Korean). A name that is not
/// valid UTF-8 but is valid code page 932 is taken as it stands. Bytes that
/// are neither give one "?" each.
[[nodiscard]] std::string DiskNameToCp932(std::string_view disk);

/// The UTF-8 name on disk for the code page 932 name \p name, or nothing when
/// \p name does not convert exactly: a byte sequence that is no code page 932
/// character (a character split by a byte position), or a NUL byte. Nothing is
/// ever substituted.
[[nodiscard]] std::optional<std::string> Cp932ToDiskName(std::string_view name);

/// UTF-8 text for showing the code page 932 text \p text. A byte sequence that
/// forms no character shows as U+FFFD.
[[nodiscard]] std::string Cp932ToUtf8Lossy(std::string_view text);

/// Code page 932 text for the UTF-8 text \p utf8 (typed or pasted), with one
/// "?" for each character that code page 932 lacks.
[[nodiscard]] std::string Utf8ToCp932Lossy(std::string_view utf8);

/// The same for a u8"..." literal, whose characters are char8_t since C++20.
[[nodiscard]] std::string Utf8ToCp932Lossy(std::u8string_view utf8);

/// True when \p bytes is valid UTF-8 (no overlong forms, no surrogates).
[[nodiscard]] bool IsValidUtf8(std::string_view bytes) noexcept;

/// True when every byte of \p bytes is below 0x80; such text is the same in
/// UTF-8 and code page 932.
[[nodiscard]] bool IsAscii(std::string_view bytes) noexcept;

} // namespace velmaro
