// Selecting a large folder in the folder tree, until the rename list holds its
// files and the tree has settled, against the core listing of the same folder
// (ListFolder + RenameList::load) in the same run. The tree reads nothing but
// directory entries and their kinds, so the selection should cost little more
// than the listing itself. The folders are made on tmpfs (/dev/shm) where
// there is one. Runs on the offscreen platform.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/benchsizes.h"
#include "support/yesdialogs.h"
#include "model/folderlisting.h"
#include "model/folderreader.h"
#include "model/renamelist.h"
#include "ui/shelltreeview.h"
#include "model/systemfolderreader.h"
#include "ui/tform1.h"

using namespace velmaro;

namespace {

// A folder of 1,000 and one of 100,000 files.
void Sizes(benchmark::internal::Benchmark *b)
{
    ApplyBenchSizes(b, { 1000, 100000 });
    b->Unit(benchmark::kMillisecond);
}

// One folder of N files per N, beside an almost empty one, kept for the run.
class Folders {
public:
    static Folders &instance()
    {
        static Folders folders;
        return folders;
    }
    ~Folders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    [[nodiscard]] std::string small() const { return m_root + "/small"; }
    [[nodiscard]] const std::string &withFiles(int count)
    {
        std::string &path = m_big[count];
        if (path.empty()) {
            path = m_root + "/files" + std::to_string(count);
            std::filesystem::create_directory(path);
            for (int i = 0; i < count; ++i) {
                const std::string name = path + "/photo_" + std::to_string(100000 + i) + "_abc.jpg";
                const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        return path;
    }

private:
    Folders()
    {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
        std::string pattern = (base / "velmaro-bench-tree-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_root = pattern;
        std::filesystem::create_directory(small());
        const int fd = ::open((small() + "/a.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    std::string m_root;
    std::map<int, std::string> m_big;
};

// Runs the tree's delayed change now instead of after its delay, as if the
// delay had passed, then lets every event that follows be handled.
void settle(ShellTreeView &tree)
{
    if (tree.changePending()) {
        tree.cancelPendingChange();
        Q_EMIT tree.delayedChange();
    }
    QCoreApplication::processEvents();
}

// From a window on a small folder, as at the first selection of the big one:
// the tree reads the folder too, to expand it.
void BM_SelectInTree(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    Folders &folders = Folders::instance();
    const std::string big = folders.withFiles(count);
    YesDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>(dialogs, folders.small());
        form->show();
        auto *tree = form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"));
        settle(*tree);
        state.ResumeTiming();

        tree->selectFolder(big);
        settle(*tree);

        state.PauseTiming();
        if (form->renameList().rowCount() != count + 1)
            state.SkipWithError("the list does not hold the folder's files");
        form.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(count) + " files");
}
BENCHMARK(BM_SelectInTree)->Apply(Sizes);

// The reference: what the core does to list the folder, into a new list as
// the window's first load of it does.
void BM_CoreListing(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string big = Folders::instance().withFiles(count);
    for (auto _ : state) {
        auto list = std::make_unique<RenameList>();
        list->load(ListFolder(big));
        benchmark::DoNotOptimize(list->rowCount());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(count) + " files");
}
BENCHMARK(BM_CoreListing)->Apply(Sizes);

// The tree's own share: reading the folder's sub-folders from its entries.
void BM_TreeReadsSubFolders(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string big = Folders::instance().withFiles(count);
    SystemFolderReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(ListSubFolders(reader, big));
    state.SetLabel(std::to_string(count) + " files");
}
BENCHMARK(BM_TreeReadsSubFolders)->Apply(Sizes);

} // namespace
