#include "support/medianreporter.h"

#include <algorithm>

namespace velmaro {

void MedianReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            m_times[run.run_name.function_name][run.run_name.args].push_back(
                run.real_accumulated_time / static_cast<double>(run.iterations));
    }
}

double MedianReporter::median(const std::string &function, const std::string &args) const
{
    const auto byFunction = m_times.find(function);
    if (byFunction == m_times.end())
        return 0;
    const auto byArgs = byFunction->second.find(args);
    if (byArgs == byFunction->second.end() || byArgs->second.empty())
        return 0;
    std::vector<double> times = byArgs->second;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<std::string> MedianReporter::argsOf(const std::string &function) const
{
    std::vector<std::string> args;
    if (const auto it = m_times.find(function); it != m_times.end()) {
        for (const auto &[arg, times] : it->second)
            args.push_back(arg);
    }
    return args;
}

int RunBenchmarks(int argc, char **argv, const std::function<void(const MedianReporter &)> &ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ratios(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace velmaro
