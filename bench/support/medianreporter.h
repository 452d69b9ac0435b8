#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace velmaro {

/// Prints the runs as the console reporter does and keeps their times, so
/// that a benchmark program can print the ratios of a tool to its bare
/// baseline, both measured in the same run.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;

    /// The median over the repetitions of \p function at \p args ("100000")
    /// of the real time per iteration, in seconds; 0 when it did not run.
    [[nodiscard]] double median(const std::string &function, const std::string &args) const;

    /// The arguments at which \p function ran, in their order as text.
    [[nodiscard]] std::vector<std::string> argsOf(const std::string &function) const;

private:
    std::map<std::string, std::map<std::string, std::vector<double>>> m_times;
};

/// The body of a benchmark program's main(): runs the benchmarks that the
/// command line asks for with a MedianReporter, then calls \p ratios with it
/// to print the ratios. Returns main()'s exit status.
int RunBenchmarks(int argc, char **argv, const std::function<void(const MedianReporter &)> &ratios);

} // namespace velmaro
