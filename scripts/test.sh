#!/usr/bin/env bash
# Installs what is missing and runs every test twice, each build with compiler
# warnings as errors, and then the help reader's fuzz target:
#  1. build/: Velmaro with its tests and benchmarks; the benchmarks run once
#     each as smoke tests (ctest label bench-smoke).
#  2. build-sanitize/: the same with AddressSanitizer, LeakSanitizer and
#     UndefinedBehaviorSanitizer, without the benchmarks. Any report of theirs
#     ends the program at once with an abort, so its test fails.
#  3. build/fuzz/: the fuzz target under libFuzzer with the sanitizers (clang).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

# configure BUILD_DIR OPTION...
configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMARO_BUILD_TESTS=ON -DVELMARO_WERROR=ON "${@:2}" >/dev/null
}

echo "== build/: warnings as errors, tests and benchmarks"
configure build -DVELMARO_BUILD_BENCHMARKS=ON -DVELMARO_SANITIZE=OFF
cmake --build build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

echo "== build-sanitize/: the tests under AddressSanitizer and UndefinedBehaviorSanitizer"
configure build-sanitize -DVELMARO_BUILD_BENCHMARKS=OFF -DVELMARO_SANITIZE=ON
cmake --build build-sanitize
# The build recovers from no report (cmake/CommonConfig.cmake); the options
# make each report abort with a stack trace, and add the checks of the order
# of static initialisation and of a stack used after its function returned.
# No leak is suppressed: the suite has none, Qt's and fontconfig's included.
asan_options=halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1
asan_options+=:strict_init_order=1:detect_stack_use_after_return=1
(cd build-sanitize &&
  ASAN_OPTIONS=$asan_options UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

# The help reader's fuzz target once more, under libFuzzer with the
# sanitizers, for a bounded time (the suites above run it with a plain driver).
echo "== build/fuzz/: the help reader's fuzz target under libFuzzer"
CXX=clang++-14 configure build/fuzz -DVELMARO_FUZZ=ON -DVELMARO_SANITIZE=ON \
  -DVELMARO_BUILD_BENCHMARKS=OFF
cmake --build build/fuzz --target helpreader_fuzz
(cd build/fuzz && ctest -R '^help_reader_fuzz$' --output-on-failure)
