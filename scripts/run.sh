#!/usr/bin/env bash
# Installs what is missing, builds Velmaro and starts it: scripts/run.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target velmaro_app
exec build/bin/velmaro "$@"
