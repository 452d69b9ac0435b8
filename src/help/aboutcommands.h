#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rename/dialogs.h"

// The two commands of the menu "ヘルプ(&P)": the about box and the help file.
// Neither touches the rename list. Each command has an overload that takes the
// program's path or folder, so that tests need not use the real executable.
namespace velmaro {

/// The help file's name; it lies beside the executable.
inline constexpr std::string_view HelpFileName = "Velmaro.chm";

/// The running executable's path on disk (the target of /proc/self/exe), as
/// bytes. Empty when it cannot be read. A deleted executable reads as its
/// former path followed by " (deleted)", which names no file.
[[nodiscard]] std::string ProgramPath();

/// The folder of \p programPath: everything up to and including its last "/".
/// Empty when \p programPath holds no "/".
[[nodiscard]] std::string ProgramFolder(std::string_view programPath);

/// The folder of the running executable, with a trailing "/"; empty when the
/// executable's path cannot be read.
[[nodiscard]] std::string ProgramFolder();

/// The last-write time of the regular file \p path (symbolic links followed),
/// in the 2-second steps of a packed file date: the seconds of the local time
/// are rounded down to an even number. Nothing when there is no such file; a
/// folder, a broken link or any other non-regular file counts as missing.
[[nodiscard]] std::optional<std::time_t> FileAge(const std::string &path);

/// \p time in local time as "YYYY/MM/DD" (four-digit year, two-digit month and
/// day). Empty when \p time cannot be converted to a local date.
[[nodiscard]] std::string FormatDateYMD(std::time_t time);

/// \p time in local time as "YYYY/MM/DD H:mm:ss" (hour without a leading zero),
/// or as "YYYY/MM/DD" alone when the time of day is exactly 0:00:00. Empty when
/// \p time cannot be converted to a local date.
[[nodiscard]] std::string DateTimeToStr(std::time_t time);

/// The last-write date of the program file \p programPath as "YYYY/MM/DD", or
/// empty when the file cannot be found or its time converted.
[[nodiscard]] std::string GetExeDateText(const std::string &programPath);

/// GetExeDateText for the running executable.
[[nodiscard]] std::string GetExeDateText();

/// The FileVersion of the program file \p programPath: the build's version
/// compiled into the program ("1.0.1.0"), or nothing when the program file
/// cannot be found (its version can then no more be read than its date).
[[nodiscard]] std::optional<std::string> GetFileVersionText(const std::string &programPath);

/// GetFileVersionText for the running executable.
[[nodiscard]] std::optional<std::string> GetFileVersionText();

/// The parts of \p text split at \p delimiter and at line breaks (CR, LF).
/// Parts that would be empty are dropped. A quotation begun by ' or " inside a
/// part runs to the matching quote (or the end of the text), delimiters and
/// line breaks inside it included, and the quote characters stay in the part.
/// Code page 932 aware: the second byte of a double-byte character is never a
/// delimiter, quote or line break; a lead byte as the last byte is a character
/// of its own. A NUL byte ends the text.
[[nodiscard]] std::vector<std::string> SplitDelimited(std::string_view text, char delimiter);

/// versionClick for the program file \p programPath with the FileVersion value
/// \p fileVersion (code page 932). Shows, in an information box,
/// "最終更新日 " + date + CR LF + "Version " + version: with a value, its first
/// four "."-separated parts and the file's last-write date and time; without
/// one, the "YYYY/MM/DD" date and an empty version. A value of fewer than four
/// parts shows "リストのインデックスが範囲を超えています (n)", n being the
/// number of parts, in the application error box instead.
void ShowVersion(Dialogs &dialogs, const std::string &programPath,
    const std::optional<std::string> &fileVersion);

/// versionClick for the running executable.
void ShowVersion(Dialogs &dialogs);

/// Shows the help file whose path (bytes) it is given and returns true, or
/// returns false, showing nothing, when that file is no readable help file.
using HelpViewer = std::function<bool(const std::string &path)>;

/// LookHelpClick for the program folder \p programFolder (with its trailing
/// "/"): when a regular file "Velmaro.chm" lies in that folder, passes its
/// path to \p show; otherwise warns "Velmaro.chmが見つかりません". A folder,
/// a broken link or any other non-regular file of that name counts as
/// missing. The current directory plays no part: an empty or relative
/// \p programFolder finds no help file. When \p show cannot read the file,
/// warns HelpUnreadableMessage.
void LookHelp(Dialogs &dialogs, const HelpViewer &show, const std::string &programFolder);

/// LookHelpClick for the running executable.
void LookHelp(Dialogs &dialogs, const HelpViewer &show);

/// The warning for a help file that is there but cannot be read as one.
inline constexpr std::string_view HelpUnreadableMessage
    = "Velmaro.chmを開けません。ヘルプファイルが壊れているか、ヘルプファイルではありません";

} // namespace velmaro
