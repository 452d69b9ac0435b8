// The whole window as a user waits for it, on the offscreen platform (or any
// other: QT_QPA_PLATFORM=xcb under Xvfb runs the same through a real X
// server), on a folder of N files in BenchBase(). Every time runs to the end
// of the paint: the end of the event in which the grid's viewport was
// painted (and the window's backing store flushed), which is when a user
// sees it. delivered_ms counters give the same times to the delivery of the
// paint event instead, as this benchmark measured before.
//
//  BM_WindowStart     constructing TForm1 until the list is loaded, the
//                     tree's delayed first change has loaded it again, the
//                     tree has settled (no event for 300 ms; the quiet time
//                     is not counted) and the grid has painted, on a folder
//                     left alone long enough that its stamp vouches for it
//                     (a folder changed a moment ago is read twice). Counters:
//                     first_rows_ms (the grid's first paint with rows),
//                     longest_event_ms (the longest event apart from the
//                     one that runs the delayed load), load_event_ms.
//  BM_CoreListing     ListFolder + RenameList::load + one paint of a grid.
//  BM_BareListing     opendir/readdir/closedir collecting the names, and the
//                     same natural sort (NaturalOrder): what any listing does.
//  BM_BareCListing    readdir, folders skipped by d_type, strdup, qsort with
//                     strverscmp: the plainest listing a C program does.
//  BM_CancelReload    "キャンセル" on the settled window until the grid has
//                     painted. Counters: bare_c_ms (BM_BareCListing's loop
//                     on the same folder right after each reload: a folder
//                     whose files were all renamed reads slower than a
//                     fresh one) and per_bare_c.
//  BM_RunReload       the replace tool, then "実行" (every file renamed) and
//                     "元に戻す" on the settled window; timed from the box
//                     "完了しました" until the grid has painted the reloaded
//                     list. Counters: undo_reload_ms (the same from
//                     "元に戻しました"), longest_event_ms (the longest event
//                     after either reload until its marks are known),
//                     bare_c_ms and undo_bare_c_ms (the bare C listing of
//                     the folder right after each reload), per_bare_c and
//                     undo_per_bare_c.
//  BM_ToolButton      a tool's button on the settled window, with new
//                     options each time, until the grid has painted the new
//                     names, which that first paint must show (replace: the
//                     last run's text by a new one; number: a new start, the
//                     number taking the name's place). Counters: slowest_ms
//                     (the slowest of these runs), marks_ms (until the marks
//                     of every row are known), longest_event_ms (the longest
//                     event from the click until then: a slice of the marks
//                     or a paint), tool_ms (the click itself), pass_ms (one
//                     pass of a plan over the same rows, unsliced) and
//                     marks_per_tool_and_pass.
//  BM_TypeOneCharacter one character typed into a row's new name until the
//                     grid has painted it.
//  BM_PeakMemory      peak RSS (VmHWM) of the core list alone and of the
//                     window, both in this process after a reset of the peak;
//                     tool_MiB, exec_MiB, session_MiB: the window's peak
//                     after the replace tool, after 実行 and its reload, and
//                     after 元に戻す and its reload as well.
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
#include "rename/renameplan.h"
#include "model/direntries.h"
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

class PaintWatch;

// Times every event that the event loop dispatches, outermost only, and
// tells the watched viewport when an event that painted it is over.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;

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
    PaintWatch *paints = nullptr; // the grid's viewport, when one is watched

private:
    int m_depth = 0;
    bool m_loadInEvent = false;
    bool m_paintedInEvent = false;
};

TimedApplication *app()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

// Records whether the grid has painted since the last reset, and when: at
// the delivery of the paint event (the old measure) and at the end of the
// event that painted it (painted, paintedAt: what a user sees).
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *viewport)
        : m_viewport(viewport)
    {
        viewport->installEventFilter(this);
        app()->paints = this;
    }
    ~PaintWatch() override
    {
        if (app()->paints == this)
            app()->paints = nullptr;
    }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !delivered) {
            delivered = true;
            deliveredAt = Clock::now();
            if (onFirstPaint)
                onFirstPaint();
        }
        return false;
    }
    [[nodiscard]] bool watches(QObject *receiver) const { return receiver == m_viewport; }
    void reset() { painted = delivered = false; }
    void paintOver(Clock::time_point at)
    {
        if (!painted) {
            painted = true;
            paintedAt = at;
        }
    }

    bool painted = false;
    Clock::time_point paintedAt;
    bool delivered = false;
    Clock::time_point deliveredAt;
    std::function<void()> onFirstPaint; // runs as the first paint begins

private:
    QWidget *m_viewport;
};

bool TimedApplication::notify(QObject *receiver, QEvent *event)
{
    if (paints && event->type() == QEvent::Paint && paints->watches(receiver))
        m_paintedInEvent = true;
    if (m_depth > 0) {
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        return result;
    }
    ++m_depth;
    m_loadInEvent = false;
    m_paintedInEvent = paints && event->type() == QEvent::Paint && paints->watches(receiver);
    const Clock::time_point start = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    lastEventEnd = Clock::now();
    --m_depth;
    if (m_paintedInEvent && paints)
        paints->paintOver(lastEventEnd);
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
    Clock::time_point lastShownAt; // when the last box was shown
    std::string lastShown;

    explicit Window(const QString &path)
    {
        form = std::make_unique<TForm1>(dialogs, path);
        paints = std::make_unique<PaintWatch>(grid()->viewport());
        // A run's paints before its last box are no part of its reload.
        dialogs.onShow = [this](MessageKind, const std::string &text) {
            paints->reset();
            lastShownAt = Clock::now();
            lastShown = text;
        };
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

// Waits until the folder at \p path has stayed unchanged long enough that
// its stamp proves it unchanged (StampVouches): only then may the tree's
// delayed load keep the rows that the window's first load made.
void waitUntilStampVouches(const std::string &path)
{
    for (;;) {
        const FolderStamp stamp = StampOf(path);
        if (!stamp.known() || StampVouches(stamp, stamp))
            return;
        QThread::msleep(100);
    }
}

void BM_WindowStart(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    // A folder written a moment ago is read again by the delayed load, by
    // design; a user's folder has mostly been left alone for longer.
    waitUntilStampVouches(files.path());
    double firstRows = 0, firstDelivered = 0, longest = 0, loadEvent = 0;
    for (auto _ : state) {
        app()->resetTimes();
        const Clock::time_point start = Clock::now();
        Window window(qpath(files));
        settle([&] { return window.paints->painted; }, 0);
        firstRows += msSince(start, window.paints->paintedAt);
        firstDelivered += msSince(start, window.paints->deliveredAt);
        settle([&] { return window.changed; });
        const Clock::time_point settled = app()->lastEventEnd;
        // The grid must have painted after the delayed load as well. The
        // quiet time before this paint is no part of the start.
        window.paints->reset();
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
    state.counters["delivered_ms"] = firstDelivered / static_cast<double>(state.iterations());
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

void BM_BareCListing(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BareCListing(files.path()));
}

// The bare C listing of \p files as the folder is now, in milliseconds.
double bareCMs(const BenchFolder &files)
{
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(BareCListing(files.path()));
    return msSince(start, Clock::now());
}

void BM_CancelReload(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    Window window(qpath(files));
    // The tree fills in from a thread of its own; let it finish first.
    settle([&] { return window.changed && window.paints->painted; }, 2000);
    auto *cancel = window.form->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    double delivered = 0, reload = 0, bare = 0;
    for (auto _ : state) {
        window.paints->reset();
        const Clock::time_point start = Clock::now();
        cancel->click();
        settle([&] { return window.paints->painted; }, 0);
        const double ms = msSince(start, window.paints->paintedAt);
        state.SetIterationTime(ms / 1e3);
        reload += ms;
        delivered += msSince(start, window.paints->deliveredAt);
        bare += bareCMs(files);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["delivered_ms"] = delivered / runs;
    state.counters["bare_c_ms"] = bare / runs;
    state.counters["per_bare_c"] = reload / std::max(bare, 1e-9);
}

// The replace tool's button with "abc" and \p text, waiting for its marks.
void replaceAll(Window &window, const QString &text)
{
    auto *model = static_cast<RenameListModel *>(window.grid()->model());
    window.form->findChild<QLineEdit *>(QStringLiteral("edtOld"))->setText(QStringLiteral("abc"));
    window.form->findChild<QLineEdit *>(QStringLiteral("edtNew"))->setText(text);
    window.form->findChild<QPushButton *>(QStringLiteral("btnPrev4"))->click();
    settle([&] { return !model->marksPending(); }, 0);
}

// Clicks \p button, whose run ends with a box and a reload, and returns the
// time from that box to the end of the paint of the reloaded list; the
// longest event after the reload until the marks are known goes into
// \p longest.
double reloadAfter(Window &window, const char *button, double &longest)
{
    auto *model = static_cast<RenameListModel *>(window.grid()->model());
    window.paints->reset();
    window.form->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    const Clock::time_point box = window.lastShownAt;
    app()->resetTimes();
    settle([&] { return window.paints->painted && !model->marksPending(); }, 0);
    longest = std::max(longest, app()->longestEventMs);
    return msSince(box, window.paints->paintedAt);
}

void BM_RunReload(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    Window window(qpath(files));
    settle([&] { return window.changed && window.paints->painted; }, 2000);
    double execReload = 0, undoReload = 0, longest = 0, execBare = 0, undoBare = 0;
    int run = 0;
    for (auto _ : state) {
        replaceAll(window, QStringLiteral("r%1").arg(run++));
        const double ms = reloadAfter(window, "btnExec", longest);
        state.SetIterationTime(ms / 1e3);
        execReload += ms;
        if (window.lastShown != "完了しました")
            state.SkipWithError("the execution did not complete");
        execBare += bareCMs(files);
        undoReload += reloadAfter(window, "btnBkup", longest);
        if (window.lastShown != "元に戻しました")
            state.SkipWithError("the undo did not complete");
        undoBare += bareCMs(files);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["undo_reload_ms"] = undoReload / runs;
    state.counters["longest_event_ms"] = longest;
    state.counters["bare_c_ms"] = execBare / runs;
    state.counters["undo_bare_c_ms"] = undoBare / runs;
    state.counters["per_bare_c"] = execReload / std::max(execBare, 1e-9);
    state.counters["undo_per_bare_c"] = undoReload / std::max(undoBare, 1e-9);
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
    // A plan of its own over the same rows, for the time of one whole pass.
    RenamePlan plan;
    plan.setFolderNames({});
    plan.reset(window.form->renameList());
    double marks = 0, longest = 0, slowest = 0, delivered = 0, toolMs = 0, pass = 0;
    int run = 0;
    QString painted;
    window.paints->onFirstPaint
        = [&] { painted = model->index(0, RenameList::ColNewName).data().toString(); };
    for (auto _ : state) {
        tool.set(*window.form, ++run);
        window.paints->reset();
        app()->resetTimes();
        const Clock::time_point start = Clock::now();
        button->click();
        toolMs += msSince(start, Clock::now());
        settle([&] { return window.paints->painted; }, 0);
        const double ms = msSince(start, window.paints->paintedAt);
        state.SetIterationTime(ms / 1e3);
        slowest = std::max(slowest, ms);
        delivered += msSince(start, window.paints->deliveredAt);
        if (painted != tool.firstName(firstName, run))
            state.SkipWithError("the first paint after the click did not show the new names");
        settle([&] { return !model->marksPending(); }, 0);
        marks += msSince(start, app()->lastEventEnd);
        if (app()->longestEventMs > longest) {
            longest = app()->longestEventMs;
            state.SetLabel("longest: " + app()->longestEvent);
        }
        const Clock::time_point passStart = Clock::now();
        plan.update(window.form->renameList());
        pass += msSince(passStart, Clock::now());
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["slowest_ms"] = slowest;
    state.counters["marks_ms"] = marks / runs;
    state.counters["longest_event_ms"] = longest;
    state.counters["delivered_ms"] = delivered / runs;
    state.counters["tool_ms"] = toolMs / runs;
    state.counters["pass_ms"] = pass / runs;
    state.counters["marks_per_tool_and_pass"] = marks / std::max(toolMs + pass, 1e-9);
}

// One character typed into the new name of a row in the middle of the
// settled window, as the open editor stores each change, until the grid
// has painted it and the marks that follow.
void BM_TypeOneCharacter(benchmark::State &state)
{
    const BenchFolder &files = folder(state.range(0));
    Window window(qpath(files));
    settle([&] { return window.changed && window.paints->painted; }, 2000);
    QAbstractItemModel *model = window.grid()->model();
    const int row = model->rowCount() / 2;
    const QModelIndex cell
        = model->index(row, RenameListModel::modelColumn(RenameList::ColNewName));
    window.grid()->scrollTo(cell);
    settle([] { return true; }, 0);
    QString text = QStringLiteral("typed");
    for (auto _ : state) {
        text += QLatin1Char('x');
        window.paints->reset();
        const Clock::time_point start = Clock::now();
        model->setData(cell, text);
        settle([&] { return window.paints->painted; }, 0);
        state.SetIterationTime(msSince(start, window.paints->paintedAt) / 1e3);
        if (text.size() > 200)
            text = QStringLiteral("typed");
    }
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
        long whole = 0;
        long afterTool = 0;
        long afterExec = 0;
        {
            Window window(qpath(files));
            settle([&] { return window.changed && window.paints->painted; });
            whole = statusKiB("VmHWM:") - windowBase;
            replaceAll(window, QStringLiteral("m"));
            afterTool = statusKiB("VmHWM:") - windowBase;
            double longest = 0;
            reloadAfter(window, "btnExec", longest);
            afterExec = statusKiB("VmHWM:") - windowBase;
            reloadAfter(window, "btnBkup", longest);
        }
        const long session = statusKiB("VmHWM:") - windowBase;
        state.counters["core_MiB"] = static_cast<double>(core) / 1024;
        state.counters["window_MiB"] = static_cast<double>(whole) / 1024;
        state.counters["window_per_core"]
            = static_cast<double>(whole) / static_cast<double>(std::max(core, 1L));
        state.counters["session_MiB"] = static_cast<double>(session) / 1024;
        state.counters["tool_MiB"] = static_cast<double>(afterTool) / 1024;
        state.counters["exec_MiB"] = static_cast<double>(afterExec) / 1024;
        state.counters["session_per_window"]
            = static_cast<double>(session) / static_cast<double>(std::max(whole, 1L));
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
BENCHMARK(BM_BareCListing)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_CancelReload)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_RunReload)->Apply(Sizes)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WindowStart)->Apply(Sizes)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ToolButton, replace, ReplacePress)->Apply(Sizes)->UseManualTime();
BENCHMARK_CAPTURE(BM_ToolButton, number, NumberPress)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_TypeOneCharacter)->Apply(Sizes)->UseManualTime();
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
            const double bareCMs = reporter.median("BM_BareCListing", files) * 1e3;
            const double runMs = reporter.median("BM_RunReload", files) * 1e3;
            std::printf("%s files: core %.1f ms, bare %.1f ms, bare C %.1f ms; window start %.1f ms"
                        " = %.2f x core, %.2f x (core + %d ms); cancel %.1f ms = %.2f x bare,"
                        " %.2f x bare C, %.2f x core; reload after 実行 %.1f ms = %.2f x bare C"
                        " (of the fresh folder; per_bare_c: of the folder as it is then)\n",
                files.c_str(), coreMs, bareMs, bareCMs, windowMs, windowMs / coreMs,
                windowMs / (coreMs + ShellTreeView::ChangeDelayMs), ShellTreeView::ChangeDelayMs,
                cancelMs, cancelMs / bareMs, cancelMs / bareCMs, cancelMs / coreMs, runMs,
                runMs / bareCMs);
        }
    });
}
