#include "app/commandline.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "model/paths.h"

namespace velmaro {
CommandLine ParseCommandLine(const std::vector<std::string> &args, const std::string &currentDir)
{
    CommandLine result;
    for (const std::string &arg : args) {
        if (arg == "--help") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (arg == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        }
    }
    if (args.empty())
        return result;

    const std::string &given = args.front();
    for (std::size_t i = 1; i < args.size(); ++i)
        result.warnings.push_back("velmaro: ignoring the extra argument '" + args[i]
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
    return "Usage: velmaro [FOLDER]\n"
           "Renames the files of a folder in one go. FOLDER is selected at start;\n"
           "without it, the home folder.\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n";
}

std::string VersionText()
{
    return "Velmaro " VELMARO_VERSION "\n";
}

} // namespace velmaro
