#!/usr/bin/env bash
# Installs what is missing, builds Velmaro with its tests and benchmarks, and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# Test-only: the renaming tests mount small file systems of their own (exFAT
# through FUSE on a loop device, ext4 on a loop device, tmpfs) when run as
# root, and skip those cases otherwise.
test_packages=(exfatprogs exfat-fuse fuse mount e2fsprogs)
missing=()
for p in "${test_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
