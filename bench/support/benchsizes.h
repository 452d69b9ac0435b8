#pragma once

#include <initializer_list>

#include <benchmark/benchmark.h>

namespace velmaro {

/// The largest folder or list, in files or rows, that a benchmark may build:
/// the environment variable VELMARO_BENCH_MAX_FILES when set, else no limit.
/// The smoke tests set it small so that every benchmark runs in moments; a
/// value that is not a positive number ends the program with a message.
[[nodiscard]] long BenchMaxFiles();

/// \p count, or BenchMaxFiles() when that is smaller.
[[nodiscard]] long BenchFiles(long count);

/// Gives \p b one argument per size of \p sizes (files or rows, ascending) up
/// to BenchMaxFiles(); when every size is above it, that limit alone, so that
/// each benchmark still runs once.
void ApplyBenchSizes(benchmark::internal::Benchmark *b, std::initializer_list<long> sizes);

} // namespace velmaro
