#pragma once

#include <string>
#include <string_view>

#include <QString>

// The screen boundary: every crossing between the program's code page 932
// bytes (or a name on disk) and Qt's Unicode text goes through these functions.
namespace velmaro {

/// The text to show for the code page 932 text \p cp932: codes of the
/// user-defined area show the characters they stand for.
[[nodiscard]] QString FromCp932(std::string_view cp932);

/// The text to show for the name on disk \p disk: UTF-8 as it stands, a
/// legacy code page 932 name decoded (DiskNameForShowing).
[[nodiscard]] QString FromDiskName(std::string_view disk);

/// The code page 932 text for \p text, typed or pasted: characters that code
/// page 932 lacks take their codes of the user-defined area, the same as in
/// the listed names (Utf8ToCp932Lossy); "?" only once that area is used up.
[[nodiscard]] std::string ToCp932(const QString &text);

} // namespace velmaro
