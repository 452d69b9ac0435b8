#pragma once

#include <string>
#include <vector>

namespace velmaro {

/// What the command line asks for. Only "-h", "--help" and "--version" are
/// options, and only before a "--"; the first other argument is the folder to
/// open (a folder called "-h" is reached as "./-h" or after "--"). Folder
/// paths are the bytes of argv, so names that are not UTF-8 reach the tree
/// intact.
struct CommandLine {
    enum class Action { Run, Help, Version };

    Action action = Action::Run;
    /// The folder to select at start, absolute, as bytes; empty for the home
    /// folder (also when the argument names no folder).
    std::string folder;
    /// Lines for standard error: why an argument was not taken.
    std::vector<std::string> warnings;
};

/// Reads \p args, the arguments after the program's name. The first option
/// wins, wherever it stands before "--". \p currentDir (bytes, absolute) makes
/// a relative folder absolute. The folder is tested on disk: one that does not
/// exist or is no folder gives a warning and the home folder. Arguments after
/// the folder are ignored, with a warning.
[[nodiscard]] CommandLine ParseCommandLine(
    const std::vector<std::string> &args, const std::string &currentDir);

/// The text that "--help" prints, and the one that "--version" prints.
[[nodiscard]] std::string HelpText();
[[nodiscard]] std::string VersionText();

/// The environment variables that decide where Qt would open the window;
/// an unset variable is empty.
struct DisplayEnvironment {
    std::string qpaPlatform; ///< QT_QPA_PLATFORM
    std::string display; ///< DISPLAY (X11)
    std::string waylandDisplay; ///< WAYLAND_DISPLAY
};

/// The process's own values of those variables.
[[nodiscard]] DisplayEnvironment CurrentDisplayEnvironment();

/// True when one of the platforms that Qt would try can work: "xcb" with a
/// DISPLAY, a "wayland" platform with a WAYLAND_DISPLAY, or any other platform
/// (offscreen, minimal, vnc, eglfs, ...), which needs no display server named
/// by the environment. QT_QPA_PLATFORM is a ";"-separated list whose entries
/// may carry ":options"; unset or empty, Qt tries X11 and Wayland.
[[nodiscard]] bool HasDisplay(const DisplayEnvironment &env);

/// The lines, in Japanese and in English, for standard error when \p env
/// gives no display to open the window on (HasDisplay is false): they name the
/// variables that are missing, and QT_QPA_PLATFORM when it is set.
[[nodiscard]] std::string NoDisplayText(const DisplayEnvironment &env);

} // namespace velmaro
