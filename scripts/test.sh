#!/usr/bin/env bash
# Installs what is missing, builds Velmaro with its tests and benchmarks, and
# runs every test; then the help reader's fuzz target under libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARO_BUILD_TESTS=ON -DVELMARO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

# The help reader's fuzz target once more, under libFuzzer with the
# sanitizers, for a bounded time (the suite above runs it with a plain driver).
CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARO_FUZZ=ON -DVELMARO_SANITIZE=ON -DVELMARO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/fuzz --target helpreader_fuzz
(cd build/fuzz && ctest -R '^help_reader_fuzz$' --output-on-failure)
