// 100,000 renames on tmpfs: the execution, the undo and the whole "実行"
// (checks, renames, reload) against bare loops of the same system calls over
// the same files, in the same run. Compare:
//   Execute / BareRenameLoop, Undo / BareRenameLoop,
//   WholeExecution / (BareRenameLoop + BareListing),
//   ExecuteShift / BareShiftLoop (every file renumbered up by one: one
//   chain of 100,000), ExecuteSwaps / BareExchangeLoop (50,000 two-cycles),
//   both as the window runs them, in the plan of its marks; the ...Alone
//   runs read the folder themselves, as a caller without marks does.
//   PlanShift: the plan's pass over that shift, as the marks run it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "support/benchfolder.h"
#include "support/benchsizes.h"
#include "support/yesdialogs.h"
#include "model/encoding.h"
#include "rename/execution.h"
#include "rename/renameplan.h"
#include "model/folderid.h"
#include "model/folderlisting.h"
#include "model/renamelist.h"
#include "rename/systemdisk.h"
#include "rename/undojournal.h"

namespace {

using namespace velmaro;

// 100,000 files unless VELMARO_BENCH_MAX_FILES asks for fewer.
const int FileCount = static_cast<int>(BenchFiles(100000));

// One folder of FileCount files on tmpfs, named like photos: "写真000123.jpg"
// (UTF-8 on disk), to be renamed to "旅行000123.jpg".
class Scene {
public:
    Scene()
    {
        std::string pattern = BenchBase() + "/velmaro-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
        fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        char buffer[64];
        for (int i = 0; i < FileCount; ++i) {
            std::snprintf(buffer, sizeof buffer, "%06d.jpg", i);
            oldNames.push_back("写真" + std::string(buffer));
            newNames.push_back("旅行" + std::string(buffer));
            std::ofstream(path + "/" + oldNames.back());
        }
        list.load(ListFolder(path, &listed));
        for (int r = 1; r < list.rowCount(); ++r) {
            const std::string name = Cp932ToUtf8Lossy(list.cell(RenameList::ColName, r));
            list.setCell(RenameList::ColNewName, r,
                Utf8ToCp932Lossy("旅行" + name.substr(std::string("写真").size())));
        }
    }
    ~Scene()
    {
        close(fd);
        std::filesystem::remove_all(path);
    }

    // The bare loop: one renameat2 per file, names ready in memory.
    void renameAll(const std::vector<std::string> &from, const std::vector<std::string> &to) const
    {
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (renameat2(fd, from[i].c_str(), fd, to[i].c_str(), RENAME_NOREPLACE) != 0)
                std::abort();
        }
    }

    std::string path;
    int fd = -1;
    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    RenameList list; // loaded, every row checked, with its new name
    FolderId listed;
};

Scene &scene()
{
    static Scene s;
    return s;
}

void BM_BareRenameLoop(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        s.renameAll(s.oldNames, s.newNames);
        state.PauseTiming();
        s.renameAll(s.newNames, s.oldNames);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void BM_Execute(benchmark::State &state)
{
    Scene &s = scene();
    YesDialogs dialogs;
    SystemDisk disk;
    UndoJournal journal;
    RenameList list;
    for (auto _ : state) {
        state.PauseTiming();
        list = s.list;
        state.ResumeTiming();
        if (Execute(list, s.path, s.listed, disk, dialogs, journal) != RunOutcome::Completed)
            state.SkipWithError("execution failed");
        state.PauseTiming();
        s.renameAll(s.newNames, s.oldNames);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void BM_Undo(benchmark::State &state)
{
    Scene &s = scene();
    YesDialogs dialogs;
    SystemDisk disk;
    UndoJournal journal;
    RenameList list;
    for (auto _ : state) {
        state.PauseTiming();
        list = s.list;
        if (Execute(list, s.path, s.listed, disk, dialogs, journal) != RunOutcome::Completed)
            state.SkipWithError("execution failed");
        state.ResumeTiming();
        if (Undo(list, disk, dialogs, journal) != RunOutcome::Completed)
            state.SkipWithError("undo failed");
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// What a load costs at the least: the names of the folder, in name order.
void BM_BareListing(benchmark::State &state)
{
    Scene &s = scene();
    std::vector<std::string> names;
    for (auto _ : state) {
        names.clear();
        DIR *dir = opendir(s.path.c_str());
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
        const std::vector<std::string_view> views(names.begin(), names.end());
        benchmark::DoNotOptimize(NaturalOrder(views));
    }
}

// "実行" as the window runs it: checks, confirmation, renames, and the reload.
void BM_WholeExecution(benchmark::State &state)
{
    Scene &s = scene();
    YesDialogs dialogs;
    SystemDisk disk;
    UndoJournal journal;
    RenameList list;
    for (auto _ : state) {
        state.PauseTiming();
        list = s.list;
        state.ResumeTiming();
        if (Execute(list, s.path, s.listed, disk, dialogs, journal) != RunOutcome::Completed)
            state.SkipWithError("execution failed");
        list.load(ListFolder(s.path, &s.listed));
        benchmark::DoNotOptimize(list.rowCount());
        state.PauseTiming();
        s.renameAll(s.newNames, s.oldNames);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// Row r of the list takes the name of row r + 1; the last a free name.
RenameList ShiftedList(const Scene &s)
{
    RenameList list = s.list;
    for (int r = 1; r < list.rowCount(); ++r) {
        const std::string next = r < FileCount ? s.oldNames[static_cast<std::size_t>(r)]
                                               : "写真" + std::to_string(FileCount) + ".jpg";
        list.setCell(RenameList::ColNewName, r, Utf8ToCp932Lossy(next));
    }
    return list;
}

// The shift's names, the last first: the order in which it can be done.
struct Shift {
    std::vector<std::string> from;
    std::vector<std::string> to;
};

Shift ShiftOrder(const Scene &s)
{
    Shift shift;
    for (int i = FileCount - 1; i >= 0; --i) {
        shift.from.push_back(s.oldNames[static_cast<std::size_t>(i)]);
        shift.to.push_back(i + 1 < FileCount ? s.oldNames[static_cast<std::size_t>(i + 1)]
                                             : "写真" + std::to_string(FileCount) + ".jpg");
    }
    return shift;
}

void Unshift(const Scene &s, const Shift &shift)
{
    std::vector<std::string> from(shift.to.rbegin(), shift.to.rend());
    std::vector<std::string> to(shift.from.rbegin(), shift.from.rend());
    s.renameAll(from, to);
}

void BM_BareShiftLoop(benchmark::State &state)
{
    Scene &s = scene();
    const Shift shift = ShiftOrder(s);
    for (auto _ : state) {
        s.renameAll(shift.from, shift.to);
        state.PauseTiming();
        Unshift(s, shift);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// The marks of \p list as the window keeps them: the plan learnt the folder
// at the load, with its stamp, and followed the tool.
void MarksAfterLoad(const Scene &s, const RenameList &list, RenamePlan &plan)
{
    std::vector<std::string> unlisted;
    std::vector<std::string> folders;
    bool foldsCase = false;
    FolderStamp stamp;
    (void)ReadFolderFiles(s.path, nullptr, &unlisted, &foldsCase, &folders, &stamp);
    plan.setFolderNames(unlisted, foldsCase, folders, stamp);
    plan.reset(list);
}

// "実行" of \p renamed, each time from the same list, with \p restore run
// after it outside the timing: as the window runs it (WithMarks: in the plan
// of the marks, which knows the folder from the load) or alone, as a caller
// without marks runs it (the run reads the folder itself).
template <typename Restore>
void RunExecute(benchmark::State &state, const RenameList &renamed, bool withMarks, Restore restore)
{
    Scene &s = scene();
    YesDialogs dialogs;
    SystemDisk disk;
    UndoJournal journal;
    RenameList list;
    RenamePlan marks;
    for (auto _ : state) {
        state.PauseTiming();
        list = renamed;
        if (withMarks)
            MarksAfterLoad(s, list, marks);
        state.ResumeTiming();
        RenamePlan *known = withMarks ? &marks : nullptr;
        if (Execute(list, s.path, s.listed, disk, dialogs, journal, {}, known)
                != RunOutcome::Completed
            || dialogs.errors != 0)
            state.SkipWithError("execution failed");
        state.PauseTiming();
        restore();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void BM_ExecuteShift(benchmark::State &state)
{
    Scene &s = scene();
    const Shift shift = ShiftOrder(s);
    RunExecute(state, ShiftedList(s), true, [&] { Unshift(s, shift); });
}

void BM_ExecuteShiftAlone(benchmark::State &state)
{
    Scene &s = scene();
    const Shift shift = ShiftOrder(s);
    RunExecute(state, ShiftedList(s), false, [&] { Unshift(s, shift); });
}

void BM_PlanShift(benchmark::State &state)
{
    Scene &s = scene();
    const RenameList shifted = ShiftedList(s);
    RenamePlan plan;
    plan.setFolderNames({});
    plan.reset(shifted);
    for (auto _ : state) {
        plan.update(shifted);
        benchmark::DoNotOptimize(plan.verdict(1));
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// Rows 2k and 2k + 1 swap their names.
void BM_BareExchangeLoop(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        for (int i = 0; i + 1 < FileCount; i += 2) {
            if (renameat2(s.fd, s.oldNames[static_cast<std::size_t>(i)].c_str(), s.fd,
                    s.oldNames[static_cast<std::size_t>(i + 1)].c_str(), RENAME_EXCHANGE)
                != 0)
                std::abort();
        }
        state.PauseTiming();
        for (int i = 0; i + 1 < FileCount; i += 2)
            static_cast<void>(renameat2(s.fd, s.oldNames[static_cast<std::size_t>(i)].c_str(), s.fd,
                s.oldNames[static_cast<std::size_t>(i + 1)].c_str(), RENAME_EXCHANGE));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// Rows 2k + 1 and 2k + 2 of the list swap their names.
RenameList SwappedList(const Scene &s)
{
    RenameList swapped = s.list;
    for (int r = 1; r + 1 < swapped.rowCount(); r += 2) {
        swapped.setCell(
            RenameList::ColNewName, r, Utf8ToCp932Lossy(s.oldNames[static_cast<std::size_t>(r)]));
        swapped.setCell(RenameList::ColNewName, r + 1,
            Utf8ToCp932Lossy(s.oldNames[static_cast<std::size_t>(r - 1)]));
    }
    return swapped;
}

void SwapBack(const Scene &s)
{
    for (int i = 0; i + 1 < FileCount; i += 2)
        static_cast<void>(renameat2(s.fd, s.oldNames[static_cast<std::size_t>(i)].c_str(), s.fd,
            s.oldNames[static_cast<std::size_t>(i + 1)].c_str(), RENAME_EXCHANGE));
}

void BM_ExecuteSwaps(benchmark::State &state)
{
    Scene &s = scene();
    RunExecute(state, SwappedList(s), true, [&] { SwapBack(s); });
}

void BM_ExecuteSwapsAlone(benchmark::State &state)
{
    Scene &s = scene();
    RunExecute(state, SwappedList(s), false, [&] { SwapBack(s); });
}

constexpr int Iterations = 3;
constexpr int Repetitions = 5;

// The machine may be shared: the fastest repetition is the one least disturbed.
double Fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

void Configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)
        ->Iterations(Iterations)
        ->Repetitions(Repetitions)
        ->ComputeStatistics("min", Fastest)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_BareRenameLoop)->Apply(Configure);
BENCHMARK(BM_Execute)->Apply(Configure);
BENCHMARK(BM_Undo)->Apply(Configure);
BENCHMARK(BM_BareListing)->Apply(Configure);
BENCHMARK(BM_WholeExecution)->Apply(Configure);
BENCHMARK(BM_BareShiftLoop)->Apply(Configure);
BENCHMARK(BM_ExecuteShift)->Apply(Configure);
BENCHMARK(BM_ExecuteShiftAlone)->Apply(Configure);
BENCHMARK(BM_PlanShift)->Apply(Configure);
BENCHMARK(BM_BareExchangeLoop)->Apply(Configure);
BENCHMARK(BM_ExecuteSwaps)->Apply(Configure);
BENCHMARK(BM_ExecuteSwapsAlone)->Apply(Configure);

} // namespace

BENCHMARK_MAIN();
