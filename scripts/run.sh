#!/usr/bin/env bash
# Installs what is missing, builds Velmaro and starts it: scripts/run.sh [FOLDER]
# Each step says in one short line what it does; its output goes to a log,
# shown in full only when the step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# The window needs a graphical session; say so before minutes of building.
# Only the common case is caught here (no platform asked for, no display):
# the program itself decides in full, and says so too.
starting=yes
case "${1:-}" in
  -h|--help|--version) starting= ;;
  *)
    if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "scripts/run.sh: グラフィカルセッションが必要です（DISPLAY も WAYLAND_DISPLAY も設定されていません）。" >&2
      echo "scripts/run.sh: Velmaro needs a graphical session, but neither DISPLAY nor WAYLAND_DISPLAY" >&2
      echo "is set. Run it from a desktop session (or under a virtual X server: xvfb-run scripts/run.sh)." >&2
      exit 1
    fi
    ;;
esac

log=$(mktemp "${TMPDIR:-/tmp}/velmaro-run.XXXXXX")
trap 'rm -f "$log"' EXIT

# step DOING FAILED COMMAND...: says DOING, runs COMMAND with its output in
# the log; if it fails, shows the log and FAILED.
step() {
  local doing=$1 failed=$2
  shift 2
  echo "$doing"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "scripts/run.sh: ${failed}（ログは上のとおりです）" >&2
    exit 1
  fi
}

step "依存パッケージを確認しています…" "依存パッケージのインストールに失敗しました" scripts/deps.sh run
if grep -q '^Installing:' "$log"; then
  echo "  インストールしました: $(sed -n 's/^Installing: //p' "$log")"
fi
# The program alone: neither the tests nor the benchmarks, whose libraries
# running does not need.
step "ビルドを準備しています…" "ビルドの準備に失敗しました" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARO_BUILD_TESTS=OFF -DVELMARO_BUILD_BENCHMARKS=OFF
step "ビルドしています（プログラムとヘルプファイル）…" "ビルドに失敗しました" cmake --build build --target velmaro_app
[ -z "$starting" ] || echo "Velmaro を起動します"
rm -f "$log"
trap - EXIT
exec build/bin/velmaro "$@"
