// The help reader on one input taken as a help file: the container, its
// #SYSTEM record, the contents, the keyword index and every page, as the help
// window would read them. The entry point has libFuzzer's form, so that the
// same function runs under libFuzzer (clang, VELMARO_FUZZ) and under the
// plain mutation driver of the test suite (helpreaderfuzzdriver.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "help/chmfile.h"
#include "help/helpcontents.h"
#include "help/helppage.h"

namespace {

// The reader opens files by path; one file in memory, rewritten for each
// input, gives it one without touching the disk.
struct Input {
    int fd;
    std::string path;
};

const Input &input()
{
    static const Input in = [] {
        const int fd = memfd_create("Velmaro.chm", MFD_CLOEXEC);
        return Input { fd, "/proc/self/fd/" + std::to_string(fd) };
    }();
    return in;
}

bool storeInput(const std::uint8_t *data, std::size_t size)
{
    const int fd = input().fd;
    if (fd < 0 || ::ftruncate(fd, 0) != 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// A page as the window takes it: its bytes decoded by their charset.
void readPage(const velmaro::ChmFile &file, std::string_view path)
{
    if (const auto bytes = file.read(path.substr(0, path.find('#'))))
        (void)file.decodePage(*bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!storeInput(data, size))
        return 0;
    const auto file = velmaro::ChmFile::open(input().path);
    if (!file)
        return 0;
    readPage(*file, file->defaultTopic());
    for (const velmaro::ContentsEntry &entry : file->contents()) {
        if (!entry.local.empty())
            readPage(*file, entry.local);
    }
    // The keyword index is a list of the same form as the contents; every
    // other object is read as a page would be. Enough objects to cover a help
    // file of ours, few enough to keep each input quick.
    std::size_t objects = 0;
    for (const std::string &path : file->objectPaths()) {
        if (++objects > 64)
            break;
        if (velmaro::AsciiLower(path).ends_with(".hhk")) {
            if (const auto index = file->read(path))
                (void)velmaro::ParseContents(file->decodePage(*index));
        } else {
            readPage(*file, path);
        }
    }
    return 0;
}
