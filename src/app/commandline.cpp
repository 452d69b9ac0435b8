#include "app/commandline.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "model/paths.h"

namespace velmaro {
CommandLine ParseCommandLine(const std::vector<std::string> &args, const std::string &currentDir)
{
    CommandLine result;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (const std::string &arg : args) {
        if (!optionsEnded) {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            if (arg == "-h" || arg == "--help") {
                result.action = CommandLine::Action::Help;
                return result;
            }
            if (arg == "--version") {
                result.action = CommandLine::Action::Version;
                return result;
            }
        }
        operands.push_back(arg);
    }
    if (operands.empty())
        return result;

    const std::string &given = operands.front();
    for (std::size_t i = 1; i < operands.size(); ++i)
        result.warnings.push_back("velmaro: ignoring the extra argument '" + operands[i]
            + "': only one folder can be opened");
    if (given.empty()) {
        result.warnings.push_back(
            "velmaro: the folder argument is empty; starting in the home folder");
        return result;
    }
    const std::string path = AbsolutePath(given, currentDir);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        const int error = errno;
        result.warnings.push_back("velmaro: " + given + ": "
            + (error == ENOENT ? std::string("no such folder") : std::string(std::strerror(error)))
            + "; starting in the home folder");
        return result;
    }
    if (!S_ISDIR(st.st_mode)) {
        result.warnings.push_back(
            "velmaro: " + given + ": not a folder; starting in the home folder");
        return result;
    }
    result.folder = path;
    return result;
}

std::string HelpText()
{
    return "Usage: velmaro [--] [FOLDER]\n"
           "       velmaro -h | --help | --version\n"
           "Renames the files of a folder in one go. FOLDER is selected at start;\n"
           "without it, the home folder. A folder whose name begins with \"-\" is\n"
           "given as ./-h or after --.\n"
           "\n"
           "  -h, --help  show this text and exit\n"
           "  --version   show the version and exit\n"
           "  --          take what follows as FOLDER, even if it begins with \"-\"\n"
           "\n"
           "The window needs a graphical session (X11 or Wayland); without one,\n"
           "velmaro says so and exits with status 1.\n";
}

std::string VersionText()
{
    // VELMARO_VERSION must be a string literal, as the pieces are joined at compile time.
    return "Velmaro " VELMARO_VERSION "\n";
}

DisplayEnvironment CurrentDisplayEnvironment()
{
    const auto value = [](const char *name) {
        const char *set = std::getenv(name);
        return std::string(set ? set : "");
    };
    return { value("QT_QPA_PLATFORM"), value("DISPLAY"), value("WAYLAND_DISPLAY") };
}

namespace {

// The platforms that Qt tries, in order, without their ":options". With
// nothing asked for, Qt takes X11, or Wayland in a Wayland session.
std::vector<std::string> PlatformNames(const std::string &qpaPlatform)
{
    const std::string list = qpaPlatform.empty() ? "xcb;wayland" : qpaPlatform;
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        names.push_back(entry.substr(0, entry.find(':')));
        start = end + 1;
    }
    return names;
}

// The variable that names the display server of \p platform; empty for a
// platform that needs none (offscreen, minimal, vnc, eglfs, ...).
std::string DisplayVariable(const std::string &platform)
{
    if (platform == "xcb")
        return "DISPLAY";
    if (platform.starts_with("wayland"))
        return "WAYLAND_DISPLAY";
    return {};
}

std::string ValueOf(const DisplayEnvironment &env, const std::string &variable)
{
    return variable == "DISPLAY" ? env.display : env.waylandDisplay;
}

} // namespace

bool HasDisplay(const DisplayEnvironment &env)
{
    for (const std::string &name : PlatformNames(env.qpaPlatform)) {
        if (name.empty())
            continue; // no platform: Qt fails on it and tries the next
        const std::string variable = DisplayVariable(name);
        if (variable.empty() || !ValueOf(env, variable).empty())
            return true;
    }
    return false;
}

std::string NoDisplayText(const DisplayEnvironment &env)
{
    std::vector<std::string> missing;
    for (const std::string &name : PlatformNames(env.qpaPlatform)) {
        const std::string variable = DisplayVariable(name);
        if (!variable.empty()
            && std::find(missing.begin(), missing.end(), variable) == missing.end())
            missing.push_back(variable);
    }
    std::string ja;
    std::string en;
    if (missing.size() == 1) {
        ja = missing[0] + " が設定されていません";
        en = missing[0] + " is not set";
    } else if (missing.size() == 2) {
        ja = missing[0] + " も " + missing[1] + " も設定されていません";
        en = "neither " + missing[0] + " nor " + missing[1] + " is set";
    } else {
        ja = "使えるプラットフォームがありません";
        en = "no platform is named";
    }
    if (!env.qpaPlatform.empty()) {
        ja = "QT_QPA_PLATFORM=" + env.qpaPlatform + "、" + ja;
        en = "QT_QPA_PLATFORM=" + env.qpaPlatform + "; " + en;
    }
    return "velmaro: ウィンドウを開けません。グラフィカルセッション（X11 または "
           "Wayland）が必要です（"
        + ja
        + "）。\nvelmaro: cannot open the window: a graphical session (X11 or Wayland) is needed ("
        + en + ").\n";
}

} // namespace velmaro
