#pragma once

#include <functional>
#include <string>

namespace velmaro::test {

/// How a check run by RunUnprivileged went.
struct UnprivilegedRun {
    /// False when no unprivileged user could run it; whyNot says why.
    bool ran = false;
    /// What the check returned: empty when it held.
    std::string failure;
    std::string whyNot;
};

/// Runs \p check as a user without privileges, for what only such a user
/// meets (a folder it may not read): in this process when it is not the
/// super-user's; as the super-user, in a forked child that has given up root
/// for the user "nobody", its group and no supplementary groups, and whose
/// answer comes back through a pipe. \p check returns "" when it holds, else
/// what went wrong. Not run when there is no user "nobody" or the change of
/// user is refused (a container without the capability).
[[nodiscard]] UnprivilegedRun RunUnprivileged(const std::function<std::string()> &check);

} // namespace velmaro::test
