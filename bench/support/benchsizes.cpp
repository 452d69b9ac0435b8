#include "support/benchsizes.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace velmaro {

long BenchMaxFiles()
{
    static const long max = [] {
        const char *value = std::getenv("VELMARO_BENCH_MAX_FILES");
        if (!value || !*value)
            return LONG_MAX;
        char *end = nullptr;
        const long parsed = std::strtol(value, &end, 10);
        if (*end != '\0' || parsed <= 0) {
            std::fprintf(stderr, "VELMARO_BENCH_MAX_FILES=%s is not a positive number\n", value);
            std::exit(2);
        }
        return parsed;
    }();
    return max;
}

long BenchFiles(long count)
{
    return count < BenchMaxFiles() ? count : BenchMaxFiles();
}

void ApplyBenchSizes(benchmark::internal::Benchmark *b, std::initializer_list<long> sizes)
{
    bool any = false;
    for (long size : sizes) {
        if (size <= BenchMaxFiles()) {
            b->Arg(size);
            any = true;
        }
    }
    if (!any)
        b->Arg(BenchMaxFiles());
}

} // namespace velmaro
