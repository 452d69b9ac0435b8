// The help reader: the contents parsed from a value of n characters (plain,
// the bare baseline; one "&" and no ";"; n times "&"), which must all take
// time in proportion to n; and the built help file opened, its pages read
// the first time and again.
#include <string>

#include <benchmark/benchmark.h>

#include "help/chmfile.h"
#include "help/helpcontents.h"

using namespace velmaro;

namespace {

QString contentsWithValue(const QString &value)
{
    return QStringLiteral("<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"")
        + value + QStringLiteral("\"><param name=\"Local\" value=\"index.html\"></object></ul>");
}

void runParse(benchmark::State &state, const QString &value)
{
    const QString html = contentsWithValue(value);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseContents(html));
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
    state.SetComplexityN(state.range(0));
}

void BM_ParseContents_PlainValue(benchmark::State &state)
{
    runParse(state, QString(state.range(0), QLatin1Char('x')));
}

void BM_ParseContents_OneAmpersandNoSemicolon(benchmark::State &state)
{
    runParse(state, QLatin1Char('&') + QString(state.range(0), QLatin1Char('x')));
}

void BM_ParseContents_OnlyAmpersands(benchmark::State &state)
{
    runParse(state, QString(state.range(0), QLatin1Char('&')));
}

void BM_OpenHelpFile(benchmark::State &state)
{
    if (std::string(VELMARO_HELP_CHM).empty()) {
        state.SkipWithError("no help file: chmcmd was not found");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ChmFile::open(VELMARO_HELP_CHM));
}

// Every page of the contents, read the first time (the file opened afresh
// outside the timing) or again from what the reader keeps.
void BM_ReadEveryPage(benchmark::State &state)
{
    if (std::string(VELMARO_HELP_CHM).empty()) {
        state.SkipWithError("no help file: chmcmd was not found");
        return;
    }
    const bool again = state.range(0) != 0;
    auto file = ChmFile::open(VELMARO_HELP_CHM);
    for (auto _ : state) {
        if (!again) {
            state.PauseTiming();
            file = ChmFile::open(VELMARO_HELP_CHM);
            state.ResumeTiming();
        }
        for (const ContentsEntry &entry : file->contents()) {
            if (!entry.local.empty())
                benchmark::DoNotOptimize(file->read(entry.local));
        }
    }
}

} // namespace

BENCHMARK(BM_ParseContents_PlainValue)->RangeMultiplier(8)->Range(1 << 10, 1 << 20)->Complexity();
BENCHMARK(BM_ParseContents_OneAmpersandNoSemicolon)
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 20)
    ->Complexity();
BENCHMARK(BM_ParseContents_OnlyAmpersands)
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 20)
    ->Complexity();
BENCHMARK(BM_OpenHelpFile);
BENCHMARK(BM_ReadEveryPage)->ArgName("again")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
