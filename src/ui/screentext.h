#pragma once

#include <string>
#include <string_view>

#include <QString>

// The screen boundary: every crossing between the program's code page 932
// bytes and Qt's Unicode text goes through these two functions.
namespace velmaro {

/// The text to show for the code page 932 text \p cp932.
[[nodiscard]] QString FromCp932(std::string_view cp932);

/// The code page 932 text for \p text, typed or pasted; characters that code
/// page 932 lacks become "?".
[[nodiscard]] std::string ToCp932(const QString &text);

} // namespace velmaro
