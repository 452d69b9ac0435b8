#pragma once

#include <string>
#include <string_view>

#include <QString>

// The text of a help page: its charset and the paths its links lead to.
namespace velmaro {

/// \p text with the ASCII letters A-Z in lower case; every other byte as it is.
[[nodiscard]] std::string AsciiLower(std::string_view text);

/// \p bytes decoded from \p charset (a name such as "windows-31j",
/// "Shift_JIS", "UTF-8", any case); code page 932 by its Microsoft table, and
/// windows-1252 for a charset nobody knows. Bytes that form no character show
/// as U+FFFD.
[[nodiscard]] QString DecodeCharset(std::string_view bytes, const std::string &charset);

/// The charset that the HTML or CSS text \p bytes declares in its head (a
/// meta tag's charset, or a leading @charset rule), lower case; empty when it
/// declares none.
[[nodiscard]] std::string DeclaredCharset(std::string_view bytes);

/// The path inside a help file that the link \p link of the page \p base
/// leads to: "/"-rooted, "." and ".." resolved, the fragment kept. A link of
/// the form "name.chm::/page.html" leads to its page inside this file.
[[nodiscard]] std::string ResolveHelpPath(std::string_view base, std::string_view link);

} // namespace velmaro
