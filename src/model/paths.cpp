#include "model/paths.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace velmaro {

std::vector<std::string_view> PathNames(std::string_view path)
{
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find('/'), path.size());
        const std::string_view name = path.substr(0, end);
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return names;
}

bool IsBareName(std::string_view name) noexcept
{
    // Two scans for single bytes (memchr) are far cheaper than find_first_of,
    // which runs once per row of an execution.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::string JoinPathNames(const std::vector<std::string_view> &names)
{
    std::string path;
    for (const std::string_view name : names) {
        path += '/';
        path += name;
    }
    return path.empty() ? std::string("/") : path;
}

std::string JoinPath(const std::string &folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string AbsolutePath(std::string_view path, std::string_view currentDir)
{
    if (path.starts_with('/'))
        return JoinPathNames(PathNames(path));
    std::string joined(currentDir);
    joined += '/';
    joined += path;
    return JoinPathNames(PathNames(joined));
}

std::string CurrentDirectory()
{
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

} // namespace velmaro
