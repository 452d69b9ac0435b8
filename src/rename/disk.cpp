#include "rename/disk.h"

#include <sys/stat.h>

namespace velmaro {

bool IsBareName(std::string_view name) noexcept
{
    // Two scans for single bytes (memchr) are far cheaper than find_first_of,
    // which runs once per row of an execution.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

FolderId FolderIdOf(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return { st.st_dev, st.st_ino };
}

} // namespace velmaro
