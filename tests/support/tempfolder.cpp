#include "support/tempfolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmaro::test {

namespace {

// Throws what the failed call left in errno, read before anything else runs.
[[noreturn]] void Fail(const char *what, const std::string &path)
{
    const int error = errno;
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path);
}

} // namespace

TempFolder::TempFolder()
    : TempFolder([] {
        // An empty TMPDIR counts as unset; otherwise the folder would be made directly under the
        // root.
        const char *tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp");
    }())
{
}

TempFolder::TempFolder(const std::string &parent)
{
    std::string pattern = parent + "/velmaro-test-XXXXXX";
    // mkdtemp writes over the six X in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        Fail("cannot create a test folder in", parent);
    m_path = buffer.data();
}

TempFolder::~TempFolder()
{
    // Give back what a test took away, top down, so that every folder can be
    // read and emptied; links are not followed.
    chmod(m_path.c_str(), 0700);
    std::error_code ignored;
    // The iterator enters a folder only on increment, after the body has set that folder's mode.
    // An error in increment ends the loop.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // is_directory and chmod both follow links, so without the second test a link could change
        // the mode of a folder elsewhere.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::create(const std::string &diskName) const
{
    return create(diskName, diskName);
}

std::string TempFolder::create(const std::string &diskName, const std::string &content) const
{
    std::string path = pathOf(diskName);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot create a test file " + path);
    return path;
}

std::string TempFolder::createFolder(const std::string &diskName) const
{
    std::string path = pathOf(diskName);
    if (mkdir(path.c_str(), 0755) != 0)
        Fail("cannot create the test folder", path);
    return path;
}

void TempFolder::createLink(const std::string &target, const std::string &diskName) const
{
    const std::string path = pathOf(diskName);
    if (symlink(target.c_str(), path.c_str()) != 0)
        Fail("cannot create the test link", path);
}

void TempFolder::createFifo(const std::string &diskName) const
{
    const std::string path = pathOf(diskName);
    if (mkfifo(path.c_str(), 0644) != 0)
        Fail("cannot create the test pipe", path);
}

void TempFolder::createSocket(const std::string &diskName) const
{
    const std::string path = pathOf(diskName);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for a closing null, which the zeroed address supplies. With 108 bytes,
    // as on Linux, a path of 107 fits and one of 108 throws.
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("test socket path too long: " + path);
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Fail("cannot open a test socket for", path);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    // close may overwrite errno, so the error of bind is kept for Fail. The socket's entry on disk
    // outlives the descriptor.
    const int error = errno;
    close(fd);
    if (!bound) {
        errno = error;
        Fail("cannot bind the test socket", path);
    }
}

std::map<std::string, std::string> TempFolder::files() const
{
    std::map<std::string, std::string> result;
    for (const auto &entry : std::filesystem::directory_iterator(m_path)) {
        const std::string name = entry.path().filename().string();
        // Links come first, because is_directory follows them and would report a link to a folder
        // as "<dir>".
        if (entry.is_symlink()) {
            result[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            result[name] = "<dir>";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            result[name].assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    return result;
}

} // namespace velmaro::test
