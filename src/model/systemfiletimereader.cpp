#include "model/systemfiletimereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/paths.h"

namespace velmaro {

SystemFileTimeReader::SystemFileTimeReader(const std::string &path, const FolderId &listedFolder)
    : m_dirFd(OpenExpectedFolder(path.c_str(), listedFolder))
{
}

SystemFileTimeReader::~SystemFileTimeReader()
{
    if (m_dirFd >= 0)
        close(m_dirFd);
}

std::optional<FileTime> SystemFileTimeReader::modifiedTime(std::string_view diskName)
{
    // Only a name of this folder's own: never "..", nor one reaching into a
    // sub-folder.
    if (m_dirFd < 0 || !IsBareName(diskName))
        return std::nullopt;
    m_name.assign(diskName);
    struct stat st;
    if (fstatat(m_dirFd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileTime { static_cast<std::int64_t>(st.st_mtim.tv_sec),
        static_cast<std::int64_t>(st.st_mtim.tv_nsec) };
}

} // namespace velmaro
