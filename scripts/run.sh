#!/usr/bin/env bash
# Installs what is missing, builds Velmaro and starts it: scripts/run.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
# The window needs a graphical session; say so before minutes of building.
# --help and --version print text only and run anywhere.
case "${1:-}" in
  --help|--version) ;;
  *)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "scripts/run.sh: Velmaro is a graphical program and needs a graphical session," >&2
      echo "but neither DISPLAY nor WAYLAND_DISPLAY is set. Run it from a desktop session" >&2
      echo "(or under a virtual X server, e.g. xvfb-run scripts/run.sh)." >&2
      exit 1
    fi
    ;;
esac
scripts/deps.sh run
# The program alone: neither the tests nor the benchmarks, whose libraries
# running does not need.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARO_BUILD_TESTS=OFF -DVELMARO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build --target velmaro_app
exec build/bin/velmaro "$@"
