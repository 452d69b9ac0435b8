// Each name-editing tool and the search filter over 100,000 checked rows,
// beside a bare loop that copies each row's working name into its new-name
// cell: the floor that any tool writing ColNewName pays. Every iteration
// starts from the same freshly loaded list (restored outside the timing), so
// tools that add up do not grow the names from one iteration to the next.
// Each tool's ratio to the copy loop, from the medians of the repetitions of
// one run, is printed at the end:
//   bench_edits --benchmark_filter='^BM_[A-Za-z]+/100000$' --benchmark_repetitions=5
#include <climits>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/benchsizes.h"
#include "support/medianreporter.h"

#include "model/encoding.h"
#include "edits/nametools.h"
#include "rename/renameplan.h"
#include "model/renamelist.h"
#include "edits/searchfilter.h"

using namespace velmaro;

namespace {

// The Japanese names of the lists below, made when first used.
std::span<const std::string> JapaneseNames()
{
    static const std::string names[] = { Utf8ToCp932Lossy(u8"写真_ソウル旅行_"),
        Utf8ToCp932Lossy(u8"ﾃﾞｼﾞｶﾒ表示-"), Utf8ToCp932Lossy(u8"ＡＢＣ　会議資料") };
    return names;
}

// Mostly camera names (\p prefix and a number), one row in eight Japanese,
// from \p japanese in turn.
RenameList MakeList(int rows, std::string_view prefix = "photo_",
    std::span<const std::string> japanese = JapaneseNames())
{
    std::vector<FileEntry> files;
    files.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        std::string number = std::to_string(i);
        number.insert(0, 6 - std::min<std::size_t>(6, number.size()), '0');
        std::string name = i % 8 == 7
            ? japanese[static_cast<std::size_t>(i / 8) % japanese.size()] + number + ".jpg"
            : std::string(prefix) + number + ".JPG";
        files.push_back(FileEntry { std::move(name), {} });
    }
    RenameList list;
    list.load(std::move(files));
    return list;
}

// \p restored(list) runs after each restore of the list, outside the timing.
template <typename Tool, typename Restored = void (*)(const RenameList &)>
void RunOverList(
    benchmark::State &state, Tool tool, Restored restored = [](const RenameList &) {},
    std::string_view prefix = "photo_", std::span<const std::string> japanese = JapaneseNames())
{
    const int rows = static_cast<int>(state.range(0));
    const RenameList pristine = MakeList(rows, prefix, japanese);
    RenameList list = pristine;
    for (auto _ : state) {
        tool(list);
        benchmark::ClobberMemory();
        state.PauseTiming();
        list = pristine;
        restored(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetComplexityN(rows);
}

// The tools, each as the window's button runs it.
void CopyTool(RenameList &list)
{
    const int rows = list.rowCount();
    for (int row = 1; row < rows; ++row) {
        if (list.isChecked(row))
            list.setCell(RenameList::ColNewName, row, list.workingName(row));
    }
}

void InsertTool(RenameList &list)
{
    (void)InsertText(list, { true, 1, "_x" });
}

void DeleteTool(RenameList &list)
{
    DeleteText(list, { false, 2, 3, true });
}

void SwapTool(RenameList &list)
{
    SwapAroundDelimiter(list, { "_", true });
}

void ReplaceTool(RenameList &list)
{
    (void)ReplaceText(list, { "photo", "image", true });
}

// Every "0" of the names: about four replacements a row.
void ReplaceEveryZeroTool(RenameList &list)
{
    (void)ReplaceText(list, { "0", "o", true });
}

void WidthToFullTool(RenameList &list)
{
    ConvertWidth(list, { WidthDirection::ToFullWidth, true });
}

void WidthToHalfTool(RenameList &list)
{
    ConvertWidth(list, { WidthDirection::ToHalfWidth, false });
}

void CaseToLowerTool(RenameList &list)
{
    ConvertCase(list, CaseDirection::ToLower);
}

// Numbering in list order: the number in front of each name, and the number
// in place of the name with the file's extension after it.
void NumberTool(RenameList &list)
{
    NumberRows(list, {});
}

void NumberNameTool(RenameList &list)
{
    NumberOptions options;
    options.place = NumberPlace::WholeName;
    NumberRows(list, options);
}

// Keeps every row where it is.
void FilterKeepAllIgnoreCaseTool(RenameList &list)
{
    FilterRows(list, { "jpg", true, true });
}

// Keeps one row in eight, each moving up.
void FilterKeepFewTool(RenameList &list)
{
    FilterRows(list, { "photo", false, false });
}

// Drops the first rows, so that nearly every row moves up.
void FilterMoveAllTool(RenameList &list)
{
    FilterRows(list, { "_0000", false, false });
}

void BM_CopyWorkingName(benchmark::State &state)
{
    RunOverList(state, CopyTool);
}
void BM_Insert(benchmark::State &state)
{
    RunOverList(state, InsertTool);
}
void BM_Delete(benchmark::State &state)
{
    RunOverList(state, DeleteTool);
}
void BM_Swap(benchmark::State &state)
{
    RunOverList(state, SwapTool);
}
void BM_ReplaceOnce(benchmark::State &state)
{
    RunOverList(state, ReplaceTool);
}
void BM_ReplaceEveryZero(benchmark::State &state)
{
    RunOverList(state, ReplaceEveryZeroTool);
}
void BM_WidthToFull(benchmark::State &state)
{
    RunOverList(state, WidthToFullTool);
}
void BM_WidthToHalf(benchmark::State &state)
{
    RunOverList(state, WidthToHalfTool);
}
void BM_CaseToLower(benchmark::State &state)
{
    RunOverList(state, CaseToLowerTool);
}
void BM_Number(benchmark::State &state)
{
    RunOverList(state, NumberTool);
}
void BM_NumberName(benchmark::State &state)
{
    RunOverList(state, NumberNameTool);
}
void BM_FilterKeepAllIgnoreCase(benchmark::State &state)
{
    RunOverList(state, FilterKeepAllIgnoreCaseTool);
}
void BM_FilterKeepFew(benchmark::State &state)
{
    RunOverList(state, FilterKeepFewTool);
}
void BM_FilterMoveAll(benchmark::State &state)
{
    RunOverList(state, FilterMoveAllTool);
}

// A tool and then the marks of the rows that "実行" would refuse or fail, as
// the window keeps them after every tool: the preview learnt the folder at
// the load, outside the timing. The window waits for the tool and the marks
// of the first PreviewRowsAtOnce rows (BM_ToolAndPreview/<tool>); the marks
// of the rest follow in slices between its other events, and
// BM_ToolAndWholePreview/<tool> times the tool with the whole pass.
using Tool = std::function<void(RenameList &)>;

// A tool that moves rows (the filter) has the preview map the rows' files
// again, as the window does after a load; it starts from the preview of the
// whole list, as the window's filter does.
void RunWithPreview(benchmark::State &state, const Tool &tool, bool movesRows, int rowsAtOnce)
{
    RenamePlan preview;
    preview.setFolderNames({ ".hidden", ".thumbnails", "photos" });
    const int rows = static_cast<int>(state.range(0));
    preview.reset(MakeList(rows));
    RunOverList(
        state,
        [&](RenameList &list) {
            tool(list);
            if (movesRows)
                preview.beginReset(list);
            else
                preview.beginUpdate(list);
            (void)preview.advance(list, rowsAtOnce);
        },
        [&](const RenameList &list) {
            if (movesRows)
                preview.reset(list);
        });
}

void BM_ToolAndPreview(benchmark::State &state, const Tool &tool, bool movesRows)
{
    RunWithPreview(state, tool, movesRows, PreviewRowsAtOnce);
}

void BM_ToolAndWholePreview(benchmark::State &state, const Tool &tool, bool movesRows)
{
    RunWithPreview(state, tool, movesRows, INT_MAX);
}

// The same tool with a different text at each run, as the user tries one
// after another: the new names are new to the preview every time.
void InsertNewTextTool(RenameList &list)
{
    static int run = 0;
    std::string text = "_";
    text += std::to_string(run++);
    (void)InsertText(list, { true, 1, text });
}

// Every new name the same: one group of all rows, which the duplicate marks
// and the names on disk both meet.
void DeleteAllTool(RenameList &list)
{
    DeleteText(list, { false, 1, 100, true });
}

// One typed character in a row of the middle after \p tool, the row taking
// the two names in turn: in a list of distinct names, then in a group of all
// rows. The marks follow each at once.
void RunTyping(benchmark::State &state, const Tool &tool, const std::string (&names)[2])
{
    const int rows = static_cast<int>(state.range(0));
    RenameList list = MakeList(rows);
    RenamePlan preview;
    preview.reset(list);
    tool(list);
    preview.update(list);
    const int row = rows / 2;
    std::size_t i = 0;
    for (auto _ : state) {
        list.setCell(RenameList::ColNewName, row, names[i++ % 2]);
        benchmark::DoNotOptimize(preview.rowChanged(list, row));
    }
    state.SetComplexityN(rows);
}

void BM_PreviewTyping(benchmark::State &state)
{
    RunTyping(state, InsertTool, { "photo_000001.JPG", "new name.JPG" });
}

void BM_PreviewTypingInOneBigGroup(benchmark::State &state)
{
    RunTyping(state, DeleteAllTool, { ".JPG", ".JPGx" });
}

// The copy loop and the tools that read every byte of a name, over names
// with a base of 20 bytes ("holiday_photo_000123.JPG"): longer than the two
// words in which most names go.
void BM_LongNames(benchmark::State &state, const Tool &tool)
{
    RunOverList(
        state, tool, [](const RenameList &) {}, "holiday_photo_");
}

// The width tool where one row in eight was written on a Mac, its voiced kana
// decomposed (か + U+3099): the marks are joined or halved there, and every
// other name is looked at for them. The marks take their codes only when
// this runs, after every other benchmark, so that those meet none.
void BM_WidthMacNames(benchmark::State &state, WidthDirection direction)
{
    const std::string mac[] = { Utf8ToCp932Lossy(u8"ト\u3099ライフ\u3099_"),
        Utf8ToCp932Lossy(u8"か\u3099くせい_"), Utf8ToCp932Lossy(u8"ハ\u309Aリ旅行_") };
    (void)ToFullWidth(mac[1]); // builds the table of kana before the timing
    RunOverList(
        state,
        [direction](RenameList &list) {
            ConvertWidth(list, { direction, true });
        },
        [](const RenameList &) {}, "photo_", mac);
}

// Builds the width and case tables before any timing starts.
const bool TablesReady = [] {
    RenameList list = MakeList(1);
    ConvertWidth(list, { WidthDirection::ToFullWidth, true });
    ConvertWidth(list, { WidthDirection::ToHalfWidth, true });
    ConvertCase(list, CaseDirection::ToLower);
    ConvertCase(list, CaseDirection::ToUpper);
    return true;
}();

// Lists of 1,000, 10,000 and 100,000 rows, and how the time grows with them.
void ListSizes(benchmark::internal::Benchmark *b)
{
    ApplyBenchSizes(b, { 1000, 10000, 100000 });
    b->Complexity(benchmark::oN);
}

#define VELMARO_LIST_SIZES ->Apply(ListSizes)

BENCHMARK(BM_CopyWorkingName) VELMARO_LIST_SIZES;
BENCHMARK(BM_Insert) VELMARO_LIST_SIZES;
BENCHMARK(BM_Delete) VELMARO_LIST_SIZES;
BENCHMARK(BM_Swap) VELMARO_LIST_SIZES;
BENCHMARK(BM_ReplaceOnce) VELMARO_LIST_SIZES;
BENCHMARK(BM_ReplaceEveryZero) VELMARO_LIST_SIZES;
BENCHMARK(BM_WidthToFull) VELMARO_LIST_SIZES;
BENCHMARK(BM_WidthToHalf) VELMARO_LIST_SIZES;
BENCHMARK(BM_CaseToLower) VELMARO_LIST_SIZES;
BENCHMARK(BM_Number) VELMARO_LIST_SIZES;
BENCHMARK(BM_NumberName) VELMARO_LIST_SIZES;
BENCHMARK(BM_FilterKeepAllIgnoreCase) VELMARO_LIST_SIZES;
BENCHMARK(BM_FilterKeepFew) VELMARO_LIST_SIZES;
BENCHMARK(BM_FilterMoveAll) VELMARO_LIST_SIZES;
#define VELMARO_PREVIEW(tool, movesRows)                                                           \
    BENCHMARK_CAPTURE(BM_ToolAndPreview, tool, tool##Tool, movesRows) VELMARO_LIST_SIZES;          \
    BENCHMARK_CAPTURE(BM_ToolAndWholePreview, tool, tool##Tool, movesRows) VELMARO_LIST_SIZES

VELMARO_PREVIEW(Copy, false);
VELMARO_PREVIEW(Insert, false);
VELMARO_PREVIEW(InsertNewText, false);
VELMARO_PREVIEW(Replace, false);
VELMARO_PREVIEW(WidthToFull, false);
VELMARO_PREVIEW(Number, false);
VELMARO_PREVIEW(DeleteAll, false);
VELMARO_PREVIEW(FilterKeepFew, true);
BENCHMARK_CAPTURE(BM_LongNames, CopyWorkingName, CopyTool) VELMARO_LIST_SIZES;
BENCHMARK_CAPTURE(BM_LongNames, Swap, SwapTool) VELMARO_LIST_SIZES;
BENCHMARK_CAPTURE(BM_LongNames, ReplaceOnce, ReplaceTool) VELMARO_LIST_SIZES;
BENCHMARK_CAPTURE(BM_LongNames, WidthToFull, WidthToFullTool) VELMARO_LIST_SIZES;
BENCHMARK_CAPTURE(BM_LongNames, WidthToHalf, WidthToHalfTool) VELMARO_LIST_SIZES;
BENCHMARK_CAPTURE(BM_LongNames, CaseToLower, CaseToLowerTool) VELMARO_LIST_SIZES;
BENCHMARK(BM_PreviewTyping) VELMARO_LIST_SIZES;
BENCHMARK(BM_PreviewTypingInOneBigGroup) VELMARO_LIST_SIZES;
// Last: the marks' codes stay given for the rest of the run.
BENCHMARK_CAPTURE(BM_WidthMacNames, ToFull, WidthDirection::ToFullWidth) VELMARO_LIST_SIZES;
BENCHMARK_CAPTURE(BM_WidthMacNames, ToHalf, WidthDirection::ToHalfWidth) VELMARO_LIST_SIZES;

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, [](const MedianReporter &reporter) {
        const std::string copy = "BM_CopyWorkingName";
        for (const std::string &rows : reporter.argsOf(copy)) {
            const double copyMs = reporter.median(copy, rows) * 1e3;
            std::printf("%s rows: copy loop %.2f ms\n", rows.c_str(), copyMs);
            for (const char *tool : { "BM_Insert", "BM_Delete", "BM_Swap", "BM_ReplaceOnce",
                     "BM_WidthToFull", "BM_CaseToLower", "BM_Number", "BM_NumberName" }) {
                if (const double ms = reporter.median(tool, rows) * 1e3; ms > 0)
                    std::printf("  %s %.2f ms = %.2f x copy\n", tool, ms, ms / copyMs);
            }
        }
    });
}
