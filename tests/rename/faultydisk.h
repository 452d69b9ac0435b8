#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "systemdisk.h"

namespace velmaro::test {

/// The real disk with faults put in on purpose: a change of folder that fails
/// with `changeError`, renames of the names in `failFrom` that fail with their
/// errno value. Every rename asked for is logged in `renames`.
class FaultyDisk final : public Disk {
public:
    [[nodiscard]] int changeFolder(const std::string &path) override;
    [[nodiscard]] const std::string &folder() const noexcept override { return m_real.folder(); }
    [[nodiscard]] int rename(const std::string &from, const std::string &to) override;

    int changeError = 0;
    std::map<std::string, int> failFrom;
    std::vector<std::pair<std::string, std::string>> renames;

private:
    SystemDisk m_real;
};

} // namespace velmaro::test
