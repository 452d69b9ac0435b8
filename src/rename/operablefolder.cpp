#include "operablefolder.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmaro {
namespace {

struct FreeDeleter {
    void operator()(char *p) const noexcept { std::free(p); }
};

std::string canonicalPath(const std::string &path)
{
    std::unique_ptr<char, FreeDeleter> real(realpath(path.c_str(), nullptr));
    return real ? std::string(real.get()) : std::string();
}

// True when \p path is \p dir or lies below it, by whole components.
bool isAtOrBelow(std::string_view path, std::string_view dir) noexcept
{
    if (dir.empty() || path.substr(0, dir.size()) != dir)
        return false;
    return path.size() == dir.size() || dir.back() == '/' || path[dir.size()] == '/';
}

bool isDecimal(std::string_view s) noexcept
{
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The first path component of \p rest (which has no leading "/").
std::string_view firstComponent(std::string_view rest) noexcept
{
    return rest.substr(0, rest.find('/'));
}

// The mount table's field "mount point" decodes \040 (space), \011, \012 and
// \134 (backslash) as octal escapes.
std::string unescapeMountPoint(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0'
            && field[i + 3] <= '7') {
            out.push_back(static_cast<char>(
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<std::string> mountTops()
{
    std::vector<std::string> tops;
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        // "id parent major:minor root mountpoint ...": the fifth field.
        std::size_t start = 0;
        for (int field = 0; field < 4 && start != std::string::npos; ++field) {
            start = line.find(' ', start);
            if (start != std::string::npos)
                ++start;
        }
        if (start == std::string::npos)
            continue;
        const std::size_t end = line.find(' ', start);
        tops.push_back(unescapeMountPoint(std::string_view(line).substr(
            start, end == std::string::npos ? std::string::npos : end - start)));
    }
    if (tops.empty())
        tops.emplace_back("/");
    return tops;
}

} // namespace

std::string HomeTrashFolder()
{
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    std::string home;
    if (const char *env = std::getenv("HOME"); env && env[0] == '/') {
        home = env;
    } else if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    } else {
        return {};
    }
    return home + "/.local/share/Trash";
}

bool IsInTrash(
    std::string_view folder, std::string_view homeTrash, const std::vector<std::string> &mountTops)
{
    if (isAtOrBelow(folder, homeTrash))
        return true;
    for (const std::string &top : mountTops) {
        if (!isAtOrBelow(folder, top))
            continue;
        std::string_view rest = folder.substr(top.size());
        if (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        const std::string_view first = firstComponent(rest);
        if (first.substr(0, 7) == ".Trash-" && isDecimal(first.substr(7)))
            return true;
        if (first == ".Trash" && rest.size() > first.size()
            && isDecimal(firstComponent(rest.substr(first.size() + 1))))
            return true;
    }
    return false;
}

bool IsOperableFolder(const std::string &path)
{
    if (path.empty() || path.front() != '/')
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const std::string folder = canonicalPath(path);
    if (folder.empty())
        return false;
    std::string homeTrash = HomeTrashFolder();
    if (!homeTrash.empty()) {
        // The trash may itself be reached through a link (a home folder on
        // another disk); compare canonical paths where it exists.
        if (std::string real = canonicalPath(homeTrash); !real.empty())
            homeTrash = std::move(real);
    }
    return !IsInTrash(folder, homeTrash, mountTops());
}

} // namespace velmaro
