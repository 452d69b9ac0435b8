#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The string operations that the name-editing tools are built from. Every
// text is code page 932; positions are 1-based and, like lengths and counts,
// count bytes. No position is ever moved to a character boundary, so an
// operation may split a double-byte character when told to.
//
// Each operation comes twice: returning its result, and writing it into \p out
// (replacing what \p out held, reusing its capacity), followed by \p suffix,
// for loops over many names: a tool that puts an extension back writes its
// whole result at once. \p out must not overlap the inputs.
namespace velmaro {

/// \p name with \p text inserted so that its first byte becomes byte
/// \p position of the result. A position of 1 or less puts \p text in front,
/// one past the last byte or more puts it behind. An empty \p text leaves
/// \p name as it is.
[[nodiscard]] std::string InsertAt(
    std::string_view name, std::ptrdiff_t position, std::string_view text);
void InsertAt(std::string_view name, std::ptrdiff_t position, std::string_view text,
    std::string &out, std::string_view suffix = {});

/// \p name less the \p count bytes from byte \p start on, or less everything
/// from \p start when fewer bytes are left. Nothing is deleted when \p name is
/// empty, \p start < 1, \p start is past the last byte, or \p count <= 0.
[[nodiscard]] std::string DeleteBytes(
    std::string_view name, std::ptrdiff_t start, std::ptrdiff_t count);
void DeleteBytes(std::string_view name, std::ptrdiff_t start, std::ptrdiff_t count,
    std::string &out, std::string_view suffix = {});

/// \p name less its last \p count bytes: DeleteBytes from byte
/// (length - \p count + 1). A count larger than the length deletes nothing,
/// a count equal to it deletes everything.
[[nodiscard]] std::string DeleteLastBytes(std::string_view name, std::ptrdiff_t count);
void DeleteLastBytes(
    std::string_view name, std::ptrdiff_t count, std::string &out, std::string_view suffix = {});

/// The part of \p name after the first occurrence of \p delimiter (found with
/// AnsiPos, never on a trail byte), then \p delimiter, then the part before
/// it. Later occurrences stay in the first part. \p name unchanged when the
/// delimiter is empty or not found.
[[nodiscard]] std::string SwapAround(std::string_view name, std::string_view delimiter);
void SwapAround(std::string_view name, std::string_view delimiter, std::string &out,
    std::string_view suffix = {});

/// \p text with the first occurrence of \p oldText, or with every one when
/// \p replaceAll, replaced by \p newText. Occurrences are found with AnsiPos
/// (byte-exact, never starting on a trail byte), left to right without
/// overlap; each search starts behind the previous occurrence, so \p newText
/// is never searched again. An empty \p oldText replaces nothing.
[[nodiscard]] std::string StringReplace(
    std::string_view text, std::string_view oldText, std::string_view newText, bool replaceAll);
void StringReplace(std::string_view text, std::string_view oldText, std::string_view newText,
    bool replaceAll, std::string &out);

/// \p text with each single-byte letter A-Z turned into a-z. Every other byte
/// is kept, full-width letters and the second bytes of double-byte characters
/// (0x41-0x5A of ア and its kin) included, so the byte structure never changes.
[[nodiscard]] std::string LowerCase(std::string_view text);
void LowerCase(std::string_view text, std::string &out);
/// LowerCase written to \p dest, which must have room for the size of
/// \p text and must not overlap it; returns the end of the result.
char *LowerCase(std::string_view text, char *dest) noexcept;

} // namespace velmaro
