// A run killed at any step leaves every file under its old name, its new
// name or, for a cycle, a name of that cycle: where the file system swaps
// names, another name of the cycle (the swaps turn one file round it), else
// the one temporary name. Nothing is lost and no file has two names. Each case runs
// the real execution in a child process that kills itself right before its
// k-th system call on the folder, for every k until a run goes through.
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rename/disk.h"
#include "rename/execution.h"
#include "rename/systemdisk.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "mountedvolume.h"
#include "testlist.h"

namespace velmaro::test {
namespace {

// The real calls, until the k-th: the process dies before making it.
class DyingCalls final : public FileCalls {
public:
    DyingCalls(int dieAt, bool canExchange)
        : m_dieAt(dieAt)
        , m_canExchange(canExchange)
    {
    }

    [[nodiscard]] int renameNoReplace(
        int dirFd, const char *from, const char *to) const noexcept override
    {
        step();
        return FileCalls::renameNoReplace(dirFd, from, to);
    }
    [[nodiscard]] int renameReplacing(
        int dirFd, const char *from, const char *to) const noexcept override
    {
        step();
        return FileCalls::renameReplacing(dirFd, from, to);
    }
    [[nodiscard]] int link(int dirFd, const char *from, const char *to) const noexcept override
    {
        step();
        return FileCalls::link(dirFd, from, to);
    }
    [[nodiscard]] int unlink(int dirFd, const char *name) const noexcept override
    {
        step();
        return FileCalls::unlink(dirFd, name);
    }
    [[nodiscard]] int exchange(int dirFd, const char *a, const char *b) const noexcept override
    {
        if (!m_canExchange)
            return EINVAL;
        step();
        return FileCalls::exchange(dirFd, a, b);
    }

private:
    void step() const noexcept
    {
        if (++m_calls == m_dieAt)
            raise(SIGKILL);
    }
    int m_dieAt;
    bool m_canExchange;
    mutable int m_calls = 0;
};

struct Interruption {
    const char *label;
    std::vector<RowSetup> rows;
    bool canExchange;
};

// Runs the execution in a child that dies at call \p dieAt; true when it
// was killed, false when the run went through.
bool RunAndDie(
    const TempFolder &folder, const std::vector<RowSetup> &rows, int dieAt, bool canExchange)
{
    const pid_t child = fork();
    if (child == 0) {
        RenameList list;
        SetRows(list, rows);
        const DyingCalls calls(dieAt, canExchange);
        SystemDisk disk(calls);
        ScriptedDialogs dialogs;
        UndoJournal journal;
        const RunOutcome outcome
            = Execute(list, folder.path(), FolderIdOf(folder.path()), disk, dialogs, journal);
        _exit(outcome == RunOutcome::Completed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The names of the cycle that \p name belongs to, or empty.
std::string CycleOf(const std::string &name)
{
    for (const std::string cycle : { "ab", "pqr" }) {
        if (cycle.find(name) != std::string::npos)
            return cycle;
    }
    return {};
}

TEST(InterruptedRun, EveryFileKeepsOneOfItsNames)
{
    const std::vector<RowSetup> rows
        = { { "IMG_001", "1", "IMG_002" }, { "IMG_002", "1", "IMG_003" },
              { "IMG_003", "1", "IMG_004" }, { "a", "1", "b" }, { "b", "1", "a" },
              { "p", "1", "q" }, { "q", "1", "r" }, { "r", "1", "p" }, { "x", "1", "y" } };
    for (const bool canExchange : { true, false }) {
        SCOPED_TRACE(canExchange ? "with swaps" : "through a temporary name");
        bool killed = true;
        int dieAt = 1;
        for (; killed && dieAt < 100; ++dieAt) {
            SCOPED_TRACE("killed at call " + std::to_string(dieAt));
            TempFolder folder;
            for (const RowSetup &row : rows)
                folder.create(row.disk);
            killed = RunAndDie(folder, rows, dieAt, canExchange);

            // Each file (its content is its first name) is found once, under
            // its old name, its new name or a name of its cycle; at most one
            // file of a cycle is on the way.
            std::map<std::string, std::string> where;
            for (const auto &[name, content] : folder.files()) {
                EXPECT_EQ(where.count(content), 0u) << content << " twice";
                where[content] = name;
            }
            ASSERT_EQ(where.size(), rows.size());
            std::map<std::string, int> underWay; // by cycle
            for (const RowSetup &row : rows) {
                const std::string &at = where[row.disk];
                if (at == row.disk || at == row.newName)
                    continue;
                const std::string cycle = CycleOf(row.disk);
                ASSERT_FALSE(cycle.empty()) << row.disk << " is at " << at;
                EXPECT_TRUE(canExchange ? cycle.find(at) != std::string::npos
                                        : at == TemporaryName(row.disk, 0))
                    << row.disk << " is at " << at;
                EXPECT_EQ(++underWay[cycle], 1) << "two files of " << cycle << " on the way";
            }
            if (!killed) {
                for (const RowSetup &row : rows)
                    EXPECT_EQ(where[row.disk], row.newName);
            }
        }
        EXPECT_FALSE(killed) << "the run never went through";
        EXPECT_GT(dieAt, 8) << "too few steps to be a run";
    }
}

// On exFAT, which ignores case and cannot swap two names, a change of case
// goes through the temporary name as a cycle does: killed between its two
// steps, the file waits there, under a name that says which file it is.
TEST(InterruptedRun, ChangesOfCaseOnExFatWaitUnderAVisibleName)
{
    const MountedVolume volume(VolumeKind::ExFat);
    if (!volume.mounted())
        GTEST_SKIP() << "cannot mount the volume here: " << volume.whyNot();
    const std::vector<RowSetup> rows = { { "IMG_1.JPG", "1", "img_1.jpg" },
        { "IMG_2.JPG", "1", "img_2.jpg" }, { "a", "1", "b" }, { "b", "1", "a" } };
    bool killed = true;
    int dieAt = 1;
    for (; killed && dieAt < 100; ++dieAt) {
        SCOPED_TRACE("killed at call " + std::to_string(dieAt));
        const std::unique_ptr<TempFolder> folder = volume.folder();
        for (const RowSetup &row : rows)
            folder->create(row.disk);
        killed = RunAndDie(*folder, rows, dieAt, false);
        // Without RENAME_NOREPLACE or hard links, a rename reserves the new
        // name with an empty file first; killed right then, the empty
        // reservation stays beside the file, which keeps its old name.
        std::map<std::string, std::string> where;
        int reservations = 0;
        for (const auto &[name, content] : folder->files()) {
            if (content.empty())
                ++reservations;
            else
                where[content] = name;
        }
        EXPECT_LE(reservations, 1);
        ASSERT_EQ(where.size(), rows.size());
        for (const RowSetup &row : rows) {
            const std::string &at = where[row.disk];
            EXPECT_TRUE(at == row.disk || at == row.newName || at == TemporaryName(row.disk, 0))
                << row.disk << " is at " << at;
            EXPECT_NE(at[0], '.') << "hidden";
        }
    }
    EXPECT_FALSE(killed) << "the run never went through";
}

} // namespace
} // namespace velmaro::test
