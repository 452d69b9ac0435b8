#include "model/folderid.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmaro {

int OpenExpectedFolder(const char *path, const FolderId &expected) noexcept
{
    const int fd = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (FolderId { st.st_dev, st.st_ino } != expected || !expected.known())
        err = ENOENT;
    if (err == 0)
        return fd;
    close(fd);
    errno = err;
    return -1;
}

} // namespace velmaro
