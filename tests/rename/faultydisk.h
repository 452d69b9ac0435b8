#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>

#include "rename/systemdisk.h"

namespace velmaro::test {

/// The system calls of a file system that has neither RENAME_NOREPLACE
/// (renameat2 answers EINVAL) nor hard links of this file (linkat answers
/// `linkError`), with another process that acts at a step of the rename:
/// `afterReserving` runs once the target name is reserved, `beforeReplacing`
/// right before the rename over the reservation, which then fails with
/// `replacingError` when that is not 0.
class RacingCalls final : public FileCalls {
public:
    [[nodiscard]] int renameNoReplace(
        int dirFd, const char *from, const char *to) const noexcept override;
    [[nodiscard]] int renameReplacing(
        int dirFd, const char *from, const char *to) const noexcept override;
    [[nodiscard]] int link(int dirFd, const char *from, const char *to) const noexcept override;
    [[nodiscard]] int createExclusive(
        int dirFd, const char *name, struct stat &st) const noexcept override;

    int linkError = EPERM;
    int replacingError = 0;
    std::function<void()> afterReserving;
    std::function<void()> beforeReplacing;
};

/// The real disk with faults put in on purpose: a change of folder that fails
/// with `changeError`, renames of the names in `failFrom` that fail with their
/// errno value (swaps of them too), and system calls of its own (`calls`) beneath the renames.
/// Every rename asked for is logged in `renames`, every swap in `exchanges`,
/// every reading of the folder's names in `listings`; `open` tells whether a
/// folder is held.
class FaultyDisk final : public Disk {
public:
    explicit FaultyDisk(const FileCalls &calls = SystemCalls())
        : m_real(calls)
    {
    }

    [[nodiscard]] int changeFolder(const std::string &path, const FolderId &expected) override;
    void leaveFolder() noexcept override;
    [[nodiscard]] const std::string &folder() const noexcept override { return m_real.folder(); }
    [[nodiscard]] int rename(const std::string &from, const std::string &to) override;
    [[nodiscard]] int exchange(const std::string &a, const std::string &b) override;
    [[nodiscard]] bool listNames(std::vector<std::string> &names) override;
    [[nodiscard]] bool foldsCase(const std::vector<std::string> &names) override
    {
        return m_real.foldsCase(names);
    }
    [[nodiscard]] FolderStamp stamp() override { return m_real.stamp(); }

    int changeError = 0;
    /// When not 0, every swap fails with it (EINVAL: a file system that
    /// cannot swap).
    int exchangeError = 0;
    /// When false, the folder reads as unreadable.
    bool readable = true;
    /// How many times the folder's names were read.
    int listings = 0;
    std::vector<std::pair<std::string, std::string>> exchanges;
    std::map<std::string, int> failFrom;
    std::vector<std::pair<std::string, std::string>> renames;
    bool open = false;

private:
    SystemDisk m_real;
};

} // namespace velmaro::test
