#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The two boundaries of the program's code page 932 names: the disk, whose
// names are bytes (UTF-8 on Linux desktops, now and then legacy Shift-JIS),
// and the screen, whose texts are Unicode (passed here as UTF-8).
// Conversions use the Microsoft table of code page 932 (ICU "windows-31j"),
// and one table, kept for the run of the program and shared by all threads,
// that gives the characters code page 932 lacks codes of its user-defined area.
namespace velmaro {

/// A name on disk as the list holds it.
struct ListedName {
    std::string name; ///< the code page 932 name
    /// False when some character of the disk name could not be held and
    /// shows as "?" (bytes that are neither UTF-8 nor code page 932, or a
    /// character that found the user-defined area used up): then no name
    /// derived from this one may ever be written to disk.
    bool exact = true;
};

/// The code page 932 name of a file whose name on disk is \p disk.
/// Valid UTF-8 converts character by character (a character is a Unicode
/// code point): one that code page 932 holds takes its code, any other, and
/// any character of the private use area U+E000-U+E757 or U+F86F, takes a
/// code of the user-defined area, the same for the same character for the
/// rest of the run (see Utf8ToCp932Lossy). A name that is not valid UTF-8 but is valid
/// code page 932 (a legacy Shift-JIS name) keeps its bytes, except that its
/// user-defined characters take their codes as U+E000-U+E757 would. Bytes
/// that are neither give one "?" each, and so does a character that finds the
/// user-defined area used up; the name is then not exact.
[[nodiscard]] ListedName ReadDiskName(std::string_view disk);

/// ReadDiskName(\p disk).name.
[[nodiscard]] std::string DiskNameToCp932(std::string_view disk);

/// The name on disk \p disk as the user reads it, in UTF-8: valid UTF-8 as
/// it stands, a legacy code page 932 name decoded (bytes that are neither
/// show as U+FFFD). For messages, the folder tree and the order of names;
/// never written back to disk.
[[nodiscard]] std::string DiskNameForShowing(std::string_view disk);

/// The UTF-8 name on disk for the code page 932 name \p name, or nothing when
/// \p name does not convert exactly: a byte sequence that is no code page 932
/// character (a character split by a byte position), a code of the
/// user-defined area that stands for no character, or a NUL byte. Nothing is
/// ever substituted, so a name that converts gives back every character it
/// was made from, byte for byte.
[[nodiscard]] std::optional<std::string> Cp932ToDiskName(std::string_view name);

/// The same into a buffer that is reused: true and the name in \p utf8, or
/// false (\p utf8 then holds anything). Most characters convert by a table
/// learnt once, so a name costs a few lookups a character.
bool Cp932ToDiskName(std::string_view name, std::string &utf8);

/// UTF-8 text for showing the code page 932 text \p text: codes of the
/// user-defined area show the characters they stand for. A byte sequence that
/// forms no character, or a code that stands for none, shows as U+FFFD.
[[nodiscard]] std::string Cp932ToUtf8Lossy(std::string_view text);

/// Code page 932 text for the UTF-8 text \p utf8 (typed or pasted). A
/// character that code page 932 lacks, or one of the private use area
/// U+E000-U+E757 or U+F86F (whose codes the user-defined area or № would
/// otherwise share),
/// takes a code of the user-defined area (lead bytes 0xF0-0xF9): the code it
/// was given before in this run, else the next free one. Once all
/// UserAreaCodeCount codes are given, a further such character becomes "?",
/// and so does each byte that is not valid UTF-8.
[[nodiscard]] std::string Utf8ToCp932Lossy(std::string_view utf8);

/// The same for a u8"..." literal, whose characters are char8_t since C++20.
[[nodiscard]] std::string Utf8ToCp932Lossy(std::u8string_view utf8);

/// The UTF-16 text of the code page 932 text \p cp932 by the code page's own
/// (Microsoft) table, in which every byte below 0x80 is the ASCII character of
/// its code. Nothing when \p cp932 holds a byte sequence that is no character
/// of the code page (a lead byte as the last byte, an invalid second byte) or
/// a code of the user-defined area, which in this program stands for a
/// character of the run (Cp932ToDiskName reads those). An empty text gives an
/// empty text.
[[nodiscard]] std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932);

/// The code page 932 text of \p text by the same table, or nothing when some
/// character of \p text has no code of its own there: no best-fit substitute
/// (¥ never becomes 0x5C) and no code of the user-defined area is ever
/// taken, nor given. A text that converts converts back through Cp932ToUtf16
/// to exactly \p text; a character the code page holds twice (the NEC and IBM
/// rows) takes one of its codes.
[[nodiscard]] std::optional<std::string> Utf16ToCp932(std::u16string_view text);

/// The code of the user-defined area that the character \p c holds in this
/// run, or nothing when no text has given it one yet; asking gives none.
[[nodiscard]] std::optional<std::array<char, 2>> GivenUserAreaCode(char32_t c);

/// How many codes of the user-defined area stand for a character so far.
[[nodiscard]] std::size_t UserAreaCodesInUse() noexcept;

/// The name on disk \p disk as a folder that ignores case compares it: each
/// character of valid UTF-8 case-folded (Unicode's simple folding, so "A"
/// and "a", "Ä" and "ä" fold alike), any other byte as it is.
[[nodiscard]] std::string FoldNameCase(std::string_view disk);

/// True when \p bytes is valid UTF-8 (no overlong forms, no surrogates).
[[nodiscard]] bool IsValidUtf8(std::string_view bytes) noexcept;

/// True when every byte of \p bytes is below 0x80; such text is the same in
/// UTF-8 and code page 932.
[[nodiscard]] bool IsAscii(std::string_view bytes) noexcept;

} // namespace velmaro
