#include "faultydisk.h"

namespace velmaro::test {

int RacingCalls::renameNoReplace(int, const char *, const char *) const noexcept
{
    return EINVAL;
}

int RacingCalls::renameReplacing(int dirFd, const char *from, const char *to) const noexcept
{
    if (beforeReplacing)
        beforeReplacing();
    return replacingError != 0 ? replacingError : FileCalls::renameReplacing(dirFd, from, to);
}

int RacingCalls::link(int, const char *, const char *) const noexcept
{
    return linkError;
}

int RacingCalls::createExclusive(int dirFd, const char *name, struct stat &st) const noexcept
{
    const int err = FileCalls::createExclusive(dirFd, name, st);
    if (err == 0 && afterReserving)
        afterReserving();
    return err;
}

int FaultyDisk::changeFolder(const std::string &path, const FolderId &expected)
{
    if (changeError != 0)
        return changeError;
    const int err = m_real.changeFolder(path, expected);
    // A failed change leaves the flag as it was, so a folder held before still counts as held.
    open = open || err == 0;
    return err;
}

void FaultyDisk::leaveFolder() noexcept
{
    m_real.leaveFolder();
    open = false;
}

int FaultyDisk::rename(const std::string &from, const std::string &to)
{
    // Logged before the fault is looked up, so a rename that fails is in the log too.
    renames.emplace_back(from, to);
    if (const auto it = failFrom.find(from); it != failFrom.end())
        return it->second;
    return m_real.rename(from, to);
}

int FaultyDisk::exchange(const std::string &a, const std::string &b)
{
    exchanges.emplace_back(a, b);
    if (exchangeError != 0)
        return exchangeError;
    for (const std::string *name : { &a, &b }) {
        if (const auto it = failFrom.find(*name); it != failFrom.end())
            return it->second;
    }
    return m_real.exchange(a, b);
}

bool FaultyDisk::listNames(std::vector<std::string> &names)
{
    ++listings;
    if (!readable) {
        names.clear();
        return false;
    }
    return m_real.listNames(names);
}

} // namespace velmaro::test
