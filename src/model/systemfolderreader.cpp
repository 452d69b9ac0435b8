#include "model/systemfolderreader.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmaro {
namespace {

struct DirCloser {
    void operator()(DIR *d) const noexcept { closedir(d); }
};

EntryKind kindOf(unsigned char type) noexcept
{
    switch (type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        return EntryKind::Unsure;
    default:
        return EntryKind::Other;
    }
}

} // namespace

bool SystemFolderReader::readEntries(
    const std::string &path, const std::function<void(std::string_view name, EntryKind kind)> &each)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        close(fd);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry)
            return errno == 0;
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        each(std::string_view(name, std::strlen(name)), kindOf(entry->d_type));
    }
}

bool SystemFolderReader::isFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace velmaro
