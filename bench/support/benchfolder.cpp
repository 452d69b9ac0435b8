#include "benchfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace velmaro {

BenchFolder::BenchFolder(long count)
{
    std::string pattern = "/dev/shm/velmaro-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp /dev/shm");
        std::exit(1);
    }
    m_parent = pattern;
    m_path = m_parent + "/files";
    std::filesystem::create_directory(m_path);
    char name[64];
    for (long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, i % 100 == 0 ? "写真_%07ld.jpg" : "photo_%07ld_abc.jpg", i);
        const int fd = open((m_path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            std::perror(name);
            std::exit(1);
        }
        close(fd);
    }
}

BenchFolder::~BenchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_parent, ignored);
}

} // namespace velmaro
