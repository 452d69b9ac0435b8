// The grid over the rename list: a load is one model reset and a repaint
// touches only the visible rows, so both cost the same at 1,000 and at
// 100,000 rows. Runs on the offscreen platform.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QScrollBar>

#include "support/benchsizes.h"
#include "ui/renamegrid.h"
#include "model/renamelist.h"
#include "ui/renamelistmodel.h"

using namespace velmaro;

namespace {

std::vector<FileEntry> makeFiles(int count)
{
    std::vector<FileEntry> files(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        files[static_cast<std::size_t>(i)].name
            = "photo_" + std::to_string(100000 + i) + "_abc.jpg";
    return files;
}

// Lists of 1,000 and of 100,000 rows, timed in \p unit.
template <benchmark::TimeUnit unit> void Sizes(benchmark::internal::Benchmark *b)
{
    ApplyBenchSizes(b, { 1000, 100000 });
    b->Unit(unit);
}

struct Grid {
    RenameList list;
    RenameListModel model { list };
    RenameGrid view;
    Grid()
    {
        view.setRenameModel(&model);
        view.resize(496, 337);
        view.show();
    }
    void load(std::vector<FileEntry> files)
    {
        model.beginListReset();
        list.load(std::move(files));
        model.endListReset();
    }
};

void BM_LoadAndPaint(benchmark::State &state)
{
    Grid grid;
    const std::vector<FileEntry> files = makeFiles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        grid.load(files);
        benchmark::DoNotOptimize(grid.view.grab());
    }
    state.SetLabel(std::to_string(state.range(0)) + " rows");
}
BENCHMARK(BM_LoadAndPaint)->Apply(Sizes<benchmark::kMillisecond>);

// Without the copy of the file list that a load hands over.
void BM_ResetAndPaint(benchmark::State &state)
{
    Grid grid;
    grid.load(makeFiles(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        grid.model.beginListReset();
        grid.model.endListReset();
        benchmark::DoNotOptimize(grid.view.grab());
    }
}
BENCHMARK(BM_ResetAndPaint)->Apply(Sizes<benchmark::kMillisecond>);

void BM_ScrollAndPaint(benchmark::State &state)
{
    Grid grid;
    grid.load(makeFiles(static_cast<int>(state.range(0))));
    QScrollBar *bar = grid.view.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 7919) % (bar->maximum() + 1));
        benchmark::DoNotOptimize(grid.view.grab());
    }
}
BENCHMARK(BM_ScrollAndPaint)->Apply(Sizes<benchmark::kMicrosecond>);

// Check-all writes every row and repaints what shows.
void BM_CheckAllAndPaint(benchmark::State &state)
{
    Grid grid;
    grid.load(makeFiles(static_cast<int>(state.range(0))));
    bool on = false;
    for (auto _ : state) {
        grid.list.setAllChecks(on ? "1" : "0");
        grid.model.columnChanged(RenameList::ColCheck);
        benchmark::DoNotOptimize(grid.view.grab());
        on = !on;
    }
}
BENCHMARK(BM_CheckAllAndPaint)->Apply(Sizes<benchmark::kMicrosecond>);

} // namespace
