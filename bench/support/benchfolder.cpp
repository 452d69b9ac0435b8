#include "support/benchfolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "model/folderlisting.h"

namespace velmaro {

std::string BenchBase()
{
    if (const char *dir = std::getenv("VELMARO_BENCH_DIR"); dir && *dir)
        return dir;
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
}

BenchFolder::BenchFolder(long count, BenchNames names)
{
    std::string pattern = BenchBase() + "/velmaro-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror(("mkdtemp " + BenchBase()).c_str());
        std::exit(1);
    }
    m_parent = pattern;
    m_path = m_parent + "/files";
    std::filesystem::create_directory(m_path);
    char name[64];
    for (long i = 0; i < count; ++i) {
        static const char *const foreign[] = { "𠮷", "😀", "한", "é", "〜" };
        if (names == BenchNames::Foreign)
            std::snprintf(name, sizeof name, "photo_%s_%07ld.jpg", foreign[i % 5], i);
        else
            std::snprintf(
                name, sizeof name, i % 100 == 0 ? "写真_%07ld.jpg" : "photo_%07ld_abc.jpg", i);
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
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_parent, ignored);
}

std::size_t BareListing(const std::string &path)
{
    std::vector<std::string> names;
    DIR *dir = opendir(path.c_str());
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // The views point into names, which must stay unchanged until the sort is done.
    const std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<std::size_t> order = NaturalOrder(views);
    benchmark::DoNotOptimize(order.data());
    return names.size();
}

namespace {

int compareVersions(const void *a, const void *b)
{
    return strverscmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

} // namespace

std::size_t BareCListing(const std::string &path)
{
    std::vector<char *> names;
    DIR *dir = opendir(path.c_str());
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_type != DT_DIR)
            names.push_back(strdup(entry->d_name));
    }
    closedir(dir);
    std::qsort(names.data(), names.size(), sizeof(char *), compareVersions);
    benchmark::DoNotOptimize(names.data());
    for (char *name : names)
        std::free(name);
    return names.size();
}

} // namespace velmaro
