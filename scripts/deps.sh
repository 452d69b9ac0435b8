#!/usr/bin/env bash
# Installs the Debian packages that Velmaro needs, and only those that are
# missing:
#   scripts/deps.sh run    what building and running the program need
#   scripts/deps.sh test   that, and what the tests and benchmarks need (default)
set -euo pipefail
set_name=${1:-test}

# Building and running.
run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libicu-dev
  libmspack-dev
  libqt6svg6
  fp-utils
  fonts-ipafont-gothic
)

# Tests and benchmarks, including the package's checks (dpkg-dev for
# dpkg-shlibdeps, appstream, desktop-file-utils and lintian for the
# validators) and the help reader's fuzz target (clang with libFuzzer). The
# renaming tests mount small file systems of their own (exFAT through FUSE on
# a loop device, ext4 on a loop device, tmpfs) when run as root, and skip
# those cases otherwise.
test_packages=(
  libgtest-dev libbenchmark-dev clang-format
  clang-14 libclang-rt-14-dev
  dpkg-dev appstream desktop-file-utils lintian
  exfatprogs exfat-fuse fuse mount e2fsprogs
)

case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
