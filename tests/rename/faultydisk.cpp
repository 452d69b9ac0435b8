#include "faultydisk.h"

namespace velmaro::test {

int FaultyDisk::changeFolder(const std::string &path)
{
    return changeError != 0 ? changeError : m_real.changeFolder(path);
}

int FaultyDisk::rename(const std::string &from, const std::string &to)
{
    renames.emplace_back(from, to);
    if (const auto it = failFrom.find(from); it != failFrom.end())
        return it->second;
    return m_real.rename(from, to);
}

} // namespace velmaro::test
