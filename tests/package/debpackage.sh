# Sourced by the package's checks. needs TOOL...: skips (exit 77) when one is
# missing. build_package BUILD_DIR VERSION OUT: builds the Debian package of
# BUILD_DIR into OUT and sets deb to its path.

fail() { echo "FAIL: $*" >&2; exit 1; }

needs() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is missing (scripts/deps.sh test installs it)"
      exit 77
    fi
  done
}

# A build that names no maintainer (VELMARO_MAINTAINER) gets the test's own,
# the way a user gives theirs, through DEBFULLNAME and DEBEMAIL; .test is a
# domain kept for tests.
build_package() {
  local build=$1 version=$2 out=$3
  DEBFULLNAME="Velmaro package test" DEBEMAIL="package-test@velmaro.test" \
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 \
    || { cat "$out.log"; fail "cpack failed"; }
  deb="$out/velmaro_${version}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || { ls "$out"; fail "no package $(basename "$deb")"; }
}
