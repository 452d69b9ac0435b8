#!/usr/bin/env bash
# Installs what is missing, builds Velmaro with its tests and benchmarks, and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARO_BUILD_TESTS=ON -DVELMARO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
