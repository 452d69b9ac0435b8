// The whole window as a user waits for it, on the offscreen platform, on a
// folder of N files in /dev/shm:
//
//  BM_WindowStart     constructing TForm1 until the list is loaded, the
//                     tree's delayed first change has loaded it again, the
//                     tree has settled (no event for 300 ms; the quiet time
//                     is not counted) and the grid has painted. Counters:
//                     first_rows_ms (the grid's first paint with rows),
//                     longest_event_ms (the longest event apart from the
//                     one that runs the delayed load), load_event_ms.
//  BM_CoreListing     ListFolder + RenameList::load + one paint of a grid.
//  BM_BareListing     opendir/readdir/closedir collecting the names, and the
//                     same natural sort (NaturalOrder): what any listing does.
//  BM_CancelReload    "キャンセル" on the settled window until the grid has
//                     painted: the reload after 実行 and 元に戻す is the same
//                     LoadFileList.
//  BM_ToolButton      a tool's button on the settled window, with new
//                     options each time, until the grid has painted the new
//                     names, which that first paint must show (replace: the
//                     last run's text by a new one; number: a new start, the
//                     number taking the name's place). Counters: slowest_ms (the slowest of
//                     these runs), marks_ms (until the marks of every row
//                     are known), longest_event_ms (the longest event from
//                     the click until then: a slice of the marks or a paint).
//  BM_PeakMemory      peak RSS (VmHWM) of the core list alone and of the
//                     window, both in this process after a reset of the peak.
//
// Ratios from the medians of the repetitions are printed at the end:
//   bench_window --benchmark_repetitions=5
//   VELMARO_BENCH_MAX_FILES=100000 bench_window   (leave out 1,000,000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "support/benchfolder.h"
#include "support/benchsizes.h"
#include "support/medianreporter.h"
#include "support/yesdialogs.h"
#include "model/folderlisting.h"
#include "ui/renamegrid.h"
#include "model/renamelist.h"
#include "ui/renamelistmodel.h"
#include "ui/shelltreeview.h"
#include "ui/tform1.h"

using namespace velmaro;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Times every event that the event loop dispatches, outermost only.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0) {
            ++m_depth;
            const bool result = QApplication::notify(receiver, event);
            --m_depth;
            return result;
        }
        ++m_depth;
        m_loadInEvent = false;
        const Clock::time_point start = Clock::now();
        const bool result = QApplication::notify(receiver, event);
        lastEventEnd = Clock::now();
        --m_depth;
        const double ms = msSince(start, lastEventEnd);
        if (m_loadInEvent) {
            loadEventMs = std::max(loadEventMs, ms);
        } else if (ms > longestEventMs) {
            longestEventMs = ms;
            longestEvent = std::string(receiver->metaObject()->className()) + " event "
                + std::to_string(static_cast<int>(event->type()));
        }
        return result;
    }

    void markLoad() { m_loadInEvent = true; }
    void resetTimes()
    {
        longestEventMs = 0;
        loadEventMs = 0;
        longestEvent.clear();
    }

    Clock::time_point lastEventEnd;
    double longestEventMs = 0;
    double loadEventMs = 0;
    std::string longestEvent; // its receiver's class and the event's type

private:
    int m_depth = 0;
    bool m_loadInEvent = false;
};

TimedApplication *app()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

QString qpath(const BenchFolder &folder)
{
    return QFile::decodeName(QByteArray::fromStdString(folder.path()));
}

// One folder per size, made at first use and kept for the whole run.
const BenchFolder &folder(long count)
{
    static std::map<long, std::unique_ptr<BenchFolder>> folders;
    std::unique_ptr<BenchFolder> &f = folders[count];
    if (!f)
        f = std::make_unique<BenchFolder>(count);
    return *f;
}

// Records whether the grid has painted since the last reset.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            paintedAt = Clock::now();
            if (onFirstPaint)
                onFirstPaint();
        }
        return false;
    }
    bool painted = false;
    Clock::time_point paintedAt;
    std::function<void()> onFirstPaint; // runs as the first paint begins
};

// Runs the event loop until \p done holds and no event came for \p quietMs.
template <typename Done> void settle(Done done, int quietMs = 300)
{
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done() && msSince(app()->lastEventEnd, Clock::now()) >= quietMs)
            return;
        QThread::msleep(2);
    }
}

struct Window {
    YesDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<PaintWatch> paints;
    bool changed = false;

    explicit Window(const QString &path)
    {
        form = std::make_unique<TForm1>(dialogs, path);
        paints = std::make_unique<PaintWatch>(grid()->viewport());
        QObject::connect(tree(), &ShellTreeView::delayedChange, form.get(), [this] {
            changed = true;
            app()->markLoad();
        });
        form->show();
    }
    RenameGrid *grid() { return form->findChild<RenameGrid *>(QStringLiteral("MoStg")); }
    ShellTreeView *tree()
    {
        return form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"));
    }
};

void BM_WindowStart(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    double firstRows = 0, longest = 0, loadEvent = 0;
    for (auto _ : state) {
        app()->resetTimes();
        const Clock::time_point start = Clock::now();
        Window window(qpath(files));
        settle([&] { return window.paints->painted; }, 0);
        firstRows += msSince(start, window.paints->paintedAt);
        settle([&] { return window.changed; });
        const Clock::time_point settled = app()->lastEventEnd;
        // The grid must have painted after the delayed load as well. The
        // quiet time before this paint is no part of the start.
        window.paints->painted = false;
        const Clock::time_point repaint = Clock::now();
        window.grid()->viewport()->update();
        settle([&] { return window.paints->painted; });
        state.SetIterationTime(
            (msSince(start, settled) + msSince(repaint, app()->lastEventEnd)) / 1e3);
        if (app()->longestEventMs > longest) {
            longest = app()->longestEventMs;
            state.SetLabel("longest: " + app()->longestEvent);
        }
        loadEvent = std::max(loadEvent, app()->loadEventMs);
        if (window.form->renameList().rowCount() != state.range(0) + 1)
            state.SkipWithError("the window did not list every file");
    }
    state.counters["first_rows_ms"] = firstRows / static_cast<double>(state.iterations());
    state.counters["longest_event_ms"] = longest;
    state.counters["load_event_ms"] = loadEvent;
}

void BM_CoreListing(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    RenameList list;
    RenameListModel model(list);
    RenameGrid grid;
    grid.setRenameModel(&model);
    grid.resize(496, 337);
    for (auto _ : state) {
        model.beginListReset();
        list.load(ListFolder(files.path()));
        model.endListReset();
        benchmark::DoNotOptimize(grid.grab());
    }
    state.counters["files"] = list.rowCount() - 1;
}

void BM_BareListing(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BareListing(files.path()));
}

void BM_CancelReload(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    Window window(qpath(files));
    // The tree fills in from a thread of its own; let it finish first.
    settle([&] { return window.changed && window.paints->painted; }, 2000);
    auto *cancel = window.form->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    for (auto _ : state) {
        window.paints->painted = false;
        const Clock::time_point start = Clock::now();
        cancel->click();
        settle([&] { return window.paints->painted; }, 0);
        state.SetIterationTime(msSince(start, window.paints->paintedAt) / 1e3);
    }
}

// A tool as BM_ToolButton presses it: \p set gives its controls the options
// of run \p run; the first row's new name must then read \p firstName(run).
struct ToolPress {
    const char *button;
    std::function<void(TForm1 &form, int run)> set;
    std::function<QString(const QString &name, int run)> firstName;
};

const ToolPress ReplacePress = {
    "btnPrev4",
    // Each run replaces the text of the run before, as the new names hold it.
    [](TForm1 &form, int run) {
        form.findChild<QLineEdit *>(QStringLiteral("edtOld"))
            ->setText(run == 1 ? QStringLiteral("abc") : QStringLiteral("x%1").arg(run - 1));
        form.findChild<QLineEdit *>(QStringLiteral("edtNew"))
            ->setText(QStringLiteral("x%1").arg(run));
    },
    [](const QString &name, int run) {
        return QString(name).replace(QStringLiteral("abc"), QStringLiteral("x%1").arg(run));
    },
};

const ToolPress NumberPress = {
    "btnPrev8",
    [](TForm1 &form, int run) {
        form.findChild<QAbstractButton *>(QStringLiteral("rb8Name"))->setChecked(true);
        form.findChild<QLineEdit *>(QStringLiteral("edt8Start"))->setText(QString::number(run));
    },
    [](const QString &, int run) { return QStringLiteral("%1.jpg").arg(run, 3, 10, QChar(u'0')); },
};

void BM_ToolButton(benchmark::State &state, const ToolPress &tool)
{
    const BenchFolder &files = folder(state.range(0));
    Window window(qpath(files));
    settle([&] { return window.changed && window.paints->painted; }, 2000);
    auto *model = static_cast<RenameListModel *>(window.grid()->model());
    auto *button = window.form->findChild<QPushButton *>(QString::fromLatin1(tool.button));
    const QString firstName = model->index(0, RenameList::ColName).data().toString();
    double marks = 0, longest = 0, slowest = 0;
    int run = 0;
    QString painted;
    window.paints->onFirstPaint
        = [&] { painted = model->index(0, RenameList::ColNewName).data().toString(); };
    for (auto _ : state) {
        tool.set(*window.form, ++run);
        window.paints->painted = false;
        app()->resetTimes();
        const Clock::time_point start = Clock::now();
        button->click();
        settle([&] { return window.paints->painted; }, 0);
        const double ms = msSince(start, window.paints->paintedAt);
        state.SetIterationTime(ms / 1e3);
        slowest = std::max(slowest, ms);
        if (painted != tool.firstName(firstName, run))
            state.SkipWithError("the first paint after the click did not show the new names");
        settle([&] { return !model->marksPending(); }, 0);
        marks += msSince(start, app()->lastEventEnd);
        if (app()->longestEventMs > longest) {
            longest = app()->longestEventMs;
            state.SetLabel("longest: " + app()->longestEvent);
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["marks_ms"] = marks / static_cast<double>(state.iterations());
    state.counters["longest_event_ms"] = longest;
}

long statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

// Lets VmHWM start again from the present resident size.
void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_PeakMemory(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    for (auto _ : state) {
        resetPeak();
        const long base = statusKiB("VmRSS:");
        {
            RenameList list;
            list.load(ListFolder(files.path()));
            benchmark::DoNotOptimize(list.rowCount());
        }
        const long core = statusKiB("VmHWM:") - base;
        resetPeak();
        const long windowBase = statusKiB("VmRSS:");
        {
            Window window(qpath(files));
            settle([&] { return window.changed && window.paints->painted; });
        }
        const long whole = statusKiB("VmHWM:") - windowBase;
        state.counters["core_MiB"] = static_cast<double>(core) / 1024;
        state.counters["window_MiB"] = static_cast<double>(whole) / 1024;
        state.counters["window_per_core"]
            = static_cast<double>(whole) / static_cast<double>(std::max(core, 1L));
    }
}

void Sizes(benchmark::internal::Benchmark *b)
{
    ApplyBenchSizes(b, { 1000, 100000, 1000000 });
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_BareListing)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_CoreListing)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_CancelReload)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_WindowStart)->Apply(Sizes)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ToolButton, replace, ReplacePress)->Apply(Sizes)->UseManualTime();
BENCHMARK_CAPTURE(BM_ToolButton, number, NumberPress)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_PeakMemory)->Apply(Sizes)->Iterations(1);

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TimedApplication application(argc, argv);
    return RunBenchmarks(argc, argv, [](const MedianReporter &reporter) {
        for (const std::string &files : reporter.argsOf("BM_CoreListing")) {
            const double coreMs = reporter.median("BM_CoreListing", files) * 1e3;
            const double bareMs = reporter.median("BM_BareListing", files) * 1e3;
            const double windowMs = reporter.median("BM_WindowStart", files) * 1e3;
            const double cancelMs = reporter.median("BM_CancelReload", files) * 1e3;
            std::printf("%s files: core %.1f ms, bare %.1f ms; window start %.1f ms = %.2f x core;"
                        " cancel %.1f ms = %.2f x bare, %.2f x core\n",
                files.c_str(), coreMs, bareMs, windowMs, windowMs / coreMs, cancelMs,
                cancelMs / bareMs, cancelMs / coreMs);
        }
    });
}
