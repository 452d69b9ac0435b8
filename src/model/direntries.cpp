#include "model/direntries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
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

// The kind comes from d_type; links and file systems that leave it unknown
// need a stat to tell, which the caller does only where it matters.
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

std::int64_t nanoseconds(const struct timespec &t) noexcept
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

bool ReadEntriesAt(
    int dirFd, const std::function<void(std::string_view name, EntryKind kind)> &each)
{
    if (dirFd < 0)
        return false;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(dirFd));
    if (!dir) {
        close(dirFd);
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

bool IsFolderAt(int dirFd, const char *name)
{
    struct stat st;
    return fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool FoldsCaseAt(
    int dirFd, const std::vector<std::string> &names, const std::vector<std::string> &more)
{
    // Inode numbers do not tell: a file system served through FUSE may
    // number a file per name. A name that is no entry but is found does.
    const auto isEntry = [&](const std::string &name) {
        return std::find(names.begin(), names.end(), name) != names.end()
            || std::find(more.begin(), more.end(), name) != more.end();
    };
    // A few names are enough; a folder whose every name is there in both
    // cases would otherwise cost a search of all names for each.
    int tries = 16;
    for (const std::vector<std::string> *part : { &names, &more }) {
        for (const std::string &name : *part) {
            if (tries == 0)
                return false;
            std::string turned = name;
            bool letter = false;
            for (char &c : turned) {
                if (c >= 'a' && c <= 'z') {
                    c = static_cast<char>(c - 'a' + 'A');
                    letter = true;
                } else if (c >= 'A' && c <= 'Z') {
                    c = static_cast<char>(c - 'A' + 'a');
                    letter = true;
                }
            }
            if (!letter)
                continue;
            --tries;
            if (isEntry(turned))
                continue;
            struct stat st;
            return fstatat(dirFd, turned.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        }
    }
    return false;
}

FolderStamp StampAt(int dirFd) noexcept
{
    struct timespec now { };
    clock_gettime(CLOCK_REALTIME, &now);
    struct stat st;
    if (fstat(dirFd, &st) != 0)
        return {};
    return { { st.st_dev, st.st_ino }, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
        static_cast<std::int64_t>(st.st_size), nanoseconds(now) };
}

FolderStamp StampOf(const std::string &path) noexcept
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const FolderStamp stamp = StampAt(fd);
    close(fd);
    return stamp;
}

bool StampVouches(const FolderStamp &then, const FolderStamp &now) noexcept
{
    // A change in the same step of the file system's clock as the last one
    // before the stamp would leave the times as they were.
    constexpr std::int64_t Margin = 2'000'000'000;
    return then.sameAs(now) && then.changed < then.taken - Margin;
}

} // namespace velmaro
