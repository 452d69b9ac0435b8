#!/usr/bin/env bash
# Installs what is missing, builds Velmaro and starts it: scripts/run.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
# The program alone: neither the tests nor the benchmarks, whose libraries
# running does not need.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARO_BUILD_TESTS=OFF -DVELMARO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build --target velmaro_app
exec build/bin/velmaro "$@"
