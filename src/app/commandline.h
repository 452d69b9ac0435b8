#pragma once

#include <string>
#include <vector>

namespace velmaro {

/// What the command line asks for. Only "--help" and "--version" are
/// options; the first other argument is the folder to open. Folder paths are
/// the bytes of argv, so names that are not UTF-8 reach the tree intact.
struct CommandLine {
    enum class Action { Run, Help, Version };

    Action action = Action::Run;
    /// The folder to select at start, absolute, as bytes; empty for the home
    /// folder (also when the argument names no folder).
    std::string folder;
    /// Lines for standard error: why an argument was not taken.
    std::vector<std::string> warnings;
};

/// Reads \p args, the arguments after the program's name. \p currentDir
/// (bytes, absolute) makes a relative folder absolute. The folder is tested
/// on disk: one that does not exist or is no folder gives a warning and the
/// home folder. Arguments after the folder are ignored, with a warning.
[[nodiscard]] CommandLine ParseCommandLine(
    const std::vector<std::string> &args, const std::string &currentDir);

/// The text that "--help" prints, and the one that "--version" prints.
[[nodiscard]] std::string HelpText();
[[nodiscard]] std::string VersionText();

} // namespace velmaro
