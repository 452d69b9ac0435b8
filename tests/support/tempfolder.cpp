#include "tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace velmaro::test {

TempFolder::TempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmaro-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void TempFolder::create(const std::string &diskName) const
{
    std::ofstream out(pathOf(diskName), std::ios::binary);
    out << diskName;
    if (!out)
        throw std::runtime_error("cannot create a test file");
}

std::string TempFolder::createFolder(const std::string &diskName) const
{
    std::string path = pathOf(diskName);
    std::filesystem::create_directory(path);
    return path;
}

std::map<std::string, std::string> TempFolder::files() const
{
    std::map<std::string, std::string> result;
    for (const auto &entry : std::filesystem::directory_iterator(m_path)) {
        const std::string name = entry.path().filename().string();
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
