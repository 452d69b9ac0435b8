#include "rename/operablefolder.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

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

// The mount table of this process: /proc/self/mountinfo lines
// "id parent major:minor root point ...".
std::vector<MountEntry> mountTable()
{
    std::vector<MountEntry> mounts;
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        std::vector<std::string_view> fields;
        std::string_view rest(line);
        while (fields.size() < 5 && !rest.empty()) {
            const std::size_t space = rest.find(' ');
            fields.push_back(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        if (fields.size() < 5)
            continue;
        const std::string_view device = fields[2];
        const std::size_t colon = device.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::uint64_t major
            = std::strtoull(std::string(device.substr(0, colon)).c_str(), nullptr, 10);
        const std::uint64_t minor
            = std::strtoull(std::string(device.substr(colon + 1)).c_str(), nullptr, 10);
        mounts.push_back({ unescapeMountPoint(fields[3]), unescapeMountPoint(fields[4]),
            (major << 32) | minor });
    }
    if (mounts.empty())
        mounts.push_back({ "/", "/", 0 });
    return mounts;
}

// A canonical path as its file system sees it: the device and the path from
// the root of that file system, through the mount that the path is on (the
// one with the longest mount point, the last listed on a tie, as mounts stack).
struct Location {
    std::uint64_t device = 0;
    std::string path;
};

std::optional<Location> locate(std::string_view path, const std::vector<MountEntry> &mounts)
{
    const MountEntry *on = nullptr;
    for (const MountEntry &m : mounts) {
        if (isAtOrBelow(path, m.point) && (!on || m.point.size() >= on->point.size()))
            on = &m;
    }
    if (!on)
        return std::nullopt;
    std::string_view rest = path.substr(on->point.size());
    if (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    std::string inside = on->root;
    if (!rest.empty()) {
        if (inside.empty() || inside.back() != '/')
            inside += '/';
        inside += rest;
    }
    return Location { on->device, std::move(inside) };
}

// True when \p rest, a path below the top of a mount without its leading
// "/", is a per-user trash there or lies inside one: ".Trash-<uid>" or
// ".Trash/<uid>", for any decimal uid.
bool isTopTrash(std::string_view rest) noexcept
{
    const std::string_view first = firstComponent(rest);
    if (first.substr(0, 7) == ".Trash-" && isDecimal(first.substr(7)))
        return true;
    return first == ".Trash" && rest.size() > first.size()
        && isDecimal(firstComponent(rest.substr(first.size() + 1)));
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
    std::string_view folder, std::string_view homeTrash, const std::vector<MountEntry> &mounts)
{
    const std::optional<Location> where = locate(folder, mounts);
    if (!where)
        return false;
    if (!homeTrash.empty()) {
        const std::optional<Location> home = locate(homeTrash, mounts);
        if (home && home->device == where->device && isAtOrBelow(where->path, home->path))
            return true;
    }
    // Every mount of the folder's file system has its trash folders at its
    // top, wherever and however often that file system is mounted.
    for (const MountEntry &m : mounts) {
        if (m.device != where->device || !isAtOrBelow(where->path, m.root))
            continue;
        std::string_view rest = std::string_view(where->path).substr(m.root.size());
        if (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        if (isTopTrash(rest))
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
    return !IsInTrash(folder, homeTrash, mountTable());
}

} // namespace velmaro
