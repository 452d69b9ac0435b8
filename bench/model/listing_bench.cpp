// LoadFileList's core on a folder of many files on tmpfs, measured against
// a bare readdir plus the same natural sort over the same folder; and the
// heap memory of the rename list per row.
//
//   bench_listing [--benchmark_filter=...]
//   VELMARO_BENCH_MAX_FILES=5000 bench_listing   (smaller folders, e.g. for callgrind)

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "support/benchfolder.h"
#include "support/benchsizes.h"
#include "model/folderlisting.h"
#include "model/renamelist.h"

// Live heap bytes of the program, as malloc hands them out (usable sizes).
namespace {
std::atomic<long long> g_liveBytes { 0 };
}

// Kept out of line: inlined into a caller, GCC would see free() given a
// pointer from operator new and warn of a mismatch that is none here.
__attribute__((noinline)) void *operator new(std::size_t size)
{
    void *p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    g_liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

__attribute__((noinline)) void operator delete(void *p) noexcept
{
    if (!p)
        return;
    g_liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

void *operator new[](std::size_t size)
{
    return ::operator new(size);
}
void operator delete[](void *p) noexcept
{
    ::operator delete(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    ::operator delete(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    ::operator delete(p);
}

namespace {

using namespace velmaro;

// Files of each folder and rows of the memory's list, unless
// VELMARO_BENCH_MAX_FILES asks for fewer.
constexpr long FullSize = 100000;

// What the names of a benchmark folder hold, as the benchmarks' argument.
enum FolderKind : int {
    Cp932Names = 0,
    ForeignNames = 1,
};

const BenchFolder *g_folders[2] = {};

// What any listing must do at least: read the names and sort them naturally.
void BM_BareReaddirAndSort(benchmark::State &state)
{
    for (auto _ : state)
        state.counters["files"]
            = static_cast<double>(BareListing(g_folders[state.range(0)]->path()));
}
BENCHMARK(BM_BareReaddirAndSort)
    ->Arg(Cp932Names)
    ->Arg(ForeignNames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ListFolderAndLoad(benchmark::State &state)
{
    RenameList list;
    for (auto _ : state) {
        list.load(ListFolder(g_folders[state.range(0)]->path()));
        benchmark::DoNotOptimize(list.rowCount());
    }
    state.counters["files"] = list.rowCount() - 1;
}
BENCHMARK(BM_ListFolderAndLoad)
    ->Arg(Cp932Names)
    ->Arg(ForeignNames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Bytes in use by malloc, chunk headers included; large blocks such as the
// array of rows are mapped on their own and counted apart.
std::size_t mallocInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap bytes that the rename list holds per row after loading 100,000 files
// of 20-byte names, counted by operator new and, as a check, by malloc.
void BM_RenameListMemory(benchmark::State &state)
{
    const int rows = static_cast<int>(BenchFiles(FullSize));
    constexpr int kNameBytes = 20;
    for (auto _ : state) {
        RenameList list;
        const long long before = g_liveBytes.load();
        const std::size_t mallocBefore = mallocInUse();
        {
            std::vector<FileEntry> files(rows);
            char name[32];
            for (int i = 0; i < rows; ++i) {
                std::snprintf(name, sizeof name, "photo_%06d_abc.jpg", i);
                // Built at its size, as the listing builds names: assigning
                // into an empty string would double its capacity instead.
                files[static_cast<std::size_t>(i)].name = std::string(name);
            }
            list.load(std::move(files));
        }
        const double perRow = static_cast<double>(g_liveBytes.load() - before) / rows;
        const double mallocPerRow = static_cast<double>(mallocInUse() - mallocBefore) / rows;
        state.counters["bytes_per_row"] = perRow;
        state.counters["beyond_name"] = perRow - kNameBytes;
        state.counters["malloc_beyond_name"] = mallocPerRow - kNameBytes;
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_RenameListMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Prints the runs as usual and then the ratio of the listing to the bare
// baseline, from the median of each one's repetitions; in CPU time as well,
// which other work on the machine disturbs less.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.iterations <= 0)
                continue;
            const auto iterations = static_cast<double>(run.iterations);
            const Times times { run.real_accumulated_time / iterations,
                run.cpu_accumulated_time / iterations };
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Iteration)
                m_repetitions[name].push_back(times);
            else if (run.aggregate_name == "median")
                m_medians[name] = times;
        }
    }

    void printRatios()
    {
        const Times bare = median("BM_BareReaddirAndSort/0");
        printRatio("code page 932 names", median("BM_ListFolderAndLoad/0"), bare, 1.25);
        // Against the same baseline: the characters code page 932 lacks may
        // cost the conversion more, but not the reading and sorting.
        printRatio("foreign names", median("BM_ListFolderAndLoad/1"), bare, 1.5);
        printRatio("foreign names, own baseline", median("BM_ListFolderAndLoad/1"),
            median("BM_BareReaddirAndSort/1"), 1.5);
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };

    static void printRatio(const char *label, Times listing, Times bare, double limit)
    {
        if (bare.real <= 0 || listing.real <= 0)
            return;
        std::printf("%s: listing / bare, real time: %.3f (%.1f ms / %.1f ms; limit %.2f)\n", label,
            listing.real / bare.real, listing.real * 1e3, bare.real * 1e3, limit);
        std::printf("%s: listing / bare, CPU time:  %.3f (%.1f ms / %.1f ms)\n", label,
            listing.cpu / bare.cpu, listing.cpu * 1e3, bare.cpu * 1e3);
    }

    Times median(const std::string &name)
    {
        std::vector<Times> &times = m_repetitions[name];
        if (times.empty())
            return m_medians[name];
        std::sort(times.begin(), times.end(),
            [](const Times &a, const Times &b) { return a.real < b.real; });
        Times result { times[times.size() / 2].real, 0 };
        std::sort(times.begin(), times.end(),
            [](const Times &a, const Times &b) { return a.cpu < b.cpu; });
        result.cpu = times[times.size() / 2].cpu;
        return result;
    }

    std::map<std::string, std::vector<Times>> m_repetitions;
    std::map<std::string, Times> m_medians;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchFolder cp932Folder(BenchFiles(FullSize), BenchNames::Cp932);
    const BenchFolder foreignFolder(BenchFiles(FullSize), BenchNames::Foreign);
    g_folders[Cp932Names] = &cp932Folder;
    g_folders[ForeignNames] = &foreignFolder;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
