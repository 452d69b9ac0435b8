// "連番" in the order of the files' modification times, on a folder of N
// files in /dev/shm whose times are shuffled, against what any such order
// costs at least:
//
//  BM_BareStatAndSort  fstatat (links not followed) of each listed name
//                      relative to a handle on the folder, then a sort of
//                      the (time, row) pairs.
//  BM_NumberByTime     the tool as the button runs it: SystemFileTimeReader
//                      on the folder and NumberRows, the list restored
//                      outside the timing.
//
// The ratio of the medians is printed at the end, per folder size:
//   bench_numbering --benchmark_repetitions=5
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "support/benchfolder.h"
#include "support/medianreporter.h"
#include "model/folderlisting.h"
#include "edits/nametools.h"
#include "model/renamelist.h"
#include "model/systemfiletimereader.h"

using namespace velmaro;

namespace {

// A folder of \p count files, listed, with times that follow no order of
// the names; made at first use and kept for the run.
struct TimedFolder {
    explicit TimedFolder(long count)
        : files(count)
    {
        list.load(ListFolder(files.path(), &id));
        std::uint64_t seed = 88172645463325252ULL;
        for (int row = 1; row < list.rowCount(); ++row) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            const timespec times[2] = { { 1600000000 + static_cast<long>(seed % 100000000), 0 },
                { 1600000000 + static_cast<long>(seed % 100000000),
                    static_cast<long>(seed % 1000000000) } };
            const std::string path = files.path() + "/" + std::string(list.diskName(row));
            utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
            names.emplace_back(list.diskName(row));
        }
    }

    BenchFolder files;
    FolderId id;
    RenameList list;
    std::vector<std::string> names; // on disk, in list order
};

const TimedFolder &folder(long count)
{
    static std::map<long, std::unique_ptr<TimedFolder>> folders;
    std::unique_ptr<TimedFolder> &f = folders[count];
    if (!f)
        f = std::make_unique<TimedFolder>(count);
    return *f;
}

void BM_BareStatAndSort(benchmark::State &state)
{
    const TimedFolder &timed = folder(state.range(0));
    std::vector<std::pair<std::pair<long, long>, std::size_t>> times;
    for (auto _ : state) {
        times.clear();
        const int dirFd = open(timed.files.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t i = 0; i < timed.names.size(); ++i) {
            struct stat st;
            if (fstatat(dirFd, timed.names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                times.push_back({ { st.st_mtim.tv_sec, st.st_mtim.tv_nsec }, i });
        }
        close(dirFd);
        std::sort(times.begin(), times.end());
        benchmark::DoNotOptimize(times.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NumberByTime(benchmark::State &state)
{
    const TimedFolder &timed = folder(state.range(0));
    RenameList list = timed.list;
    NumberOptions options;
    options.order = NumberOrder::ModifiedTime;
    for (auto _ : state) {
        SystemFileTimeReader times(timed.files.path(), timed.id);
        NumberRows(list, options, &times);
        benchmark::ClobberMemory();
        state.PauseTiming();
        if (!times.isOpen() || list.cell(RenameList::ColNewName, 1).empty())
            state.SkipWithError("the rows were not numbered by their times");
        list = timed.list;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_BareStatAndSort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberByTime)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, [](const MedianReporter &reporter) {
        for (const std::string &files : reporter.argsOf("BM_NumberByTime")) {
            const double tool = reporter.median("BM_NumberByTime", files) * 1e3;
            const double bare = reporter.median("BM_BareStatAndSort", files) * 1e3;
            std::printf("%s files: by time %.2f ms, bare fstatat and sort %.2f ms = %.2f x\n",
                files.c_str(), tool, bare, tool / bare);
        }
    });
}
