#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it as a user's
# `apt install ./velmaro_*.deb` would meet it: its name, its file list, its
# declared dependencies, and a program that runs from an unpacked copy and
# finds its help file beside itself.
#   check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/deps.sh test installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$work/out/velmaro_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no package $(basename "$deb")"; }

# The file list, exactly: the program and its help in a folder of their own,
# a link in /usr/bin, the desktop files, the manual page and the licence.
expected="./usr/bin/velmaro -> ../lib/velmaro/velmaro
./usr/lib/velmaro/Velmaro.chm
./usr/lib/velmaro/velmaro
./usr/share/applications/velmaro.desktop
./usr/share/doc/velmaro/copyright
./usr/share/icons/hicolor/scalable/apps/velmaro.svg
./usr/share/man/man1/velmaro.1.gz
./usr/share/metainfo/org.velmaro.Velmaro.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | grep -v '^d' | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort)
[ "$actual" = "$expected" ] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$actual"))"

# Dependencies (regular expressions): computed from the program's libraries,
# plus the font and the SVG plug-in of the window icon.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 'libstdc\+\+6' libqt6core6 libqt6gui6 libqt6widgets6 libchm1 'libicu[0-9]+' \
               fonts-ipafont-gothic libqt6svg6; do
  [[ ", $depends," =~ ,\ $package[\ ,] ]] || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = velmaro ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong version"

# Unpacked into a throw-away root, the link leads to the program, the help
# file lies beside it, the program is stripped and answers --version.
root="$work/root"
dpkg -x "$deb" "$root"
program=$(readlink -f "$root/usr/bin/velmaro")
[ "$program" = "$root/usr/lib/velmaro/velmaro" ] || fail "the link leads to $program"
[ -f "$(dirname "$program")/Velmaro.chm" ] || fail "no help file beside the program"
if readelf -S "$program" | grep -qE '\.symtab|\.debug_info'; then
  fail "the program is not stripped"
fi
gzip -t "$root/usr/share/man/man1/velmaro.1.gz" || fail "broken manual page"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$root/usr/bin/velmaro" --version) \
  || fail "velmaro --version failed"
[ "$out" = "Velmaro $version" ] || fail "velmaro --version printed: $out"
echo "OK: $(basename "$deb")"
