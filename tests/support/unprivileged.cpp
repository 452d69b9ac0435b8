#include "support/unprivileged.h"

#include <cerrno>
#include <cstring>
#include <exception>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmaro::test {

namespace {

// The child's exit codes.
constexpr int CheckRan = 0;
constexpr int NoChangeOfUser = 3;

void WriteAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// In the child: drops root for \p uid and \p gid for good, or says why not.
std::string DropRoot(uid_t uid, gid_t gid)
{
    if (setgroups(0, nullptr) != 0)
        return std::string("setgroups: ") + std::strerror(errno);
    if (setresgid(gid, gid, gid) != 0)
        return std::string("setresgid: ") + std::strerror(errno);
    if (setresuid(uid, uid, uid) != 0)
        return std::string("setresuid: ") + std::strerror(errno);
    if (geteuid() != uid || getuid() != uid || setresuid(0, 0, 0) == 0)
        return "root could not be given up";
    return {};
}

} // namespace

UnprivilegedRun RunUnprivileged(const std::function<std::string()> &check)
{
    UnprivilegedRun run;
    if (geteuid() != 0) {
        run.ran = true;
        run.failure = check();
        return run;
    }
    const passwd *nobody = getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0) {
        run.whyNot = "there is no unprivileged user \"nobody\"";
        return run;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        run.whyNot = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        run.whyNot = std::string("fork: ") + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return run;
    }
    if (child == 0) {
        close(pipeFds[0]);
        if (const std::string why = DropRoot(uid, gid); !why.empty()) {
            WriteAll(pipeFds[1], why);
            _exit(NoChangeOfUser);
        }
        std::string failure;
        try {
            failure = check();
        } catch (const std::exception &e) {
            failure = std::string("the check threw: ") + e.what();
        } catch (...) {
            failure = "the check threw";
        }
        WriteAll(pipeFds[1], failure);
        // No exit handlers: they belong to the parent's test run.
        _exit(CheckRan);
    }
    close(pipeFds[1]);
    const std::string answer = ReadAll(pipeFds[0]);
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFEXITED(status) && WEXITSTATUS(status) == NoChangeOfUser) {
        run.whyNot = "cannot become \"nobody\": " + answer;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == CheckRan) {
        run.ran = true;
        run.failure = answer;
    } else {
        run.ran = true;
        run.failure = "the check as \"nobody\" ended abnormally (status " + std::to_string(status)
            + ")" + (answer.empty() ? "" : ": " + answer);
    }
    return run;
}

} // namespace velmaro::test
