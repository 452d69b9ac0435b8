#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it as a user's
# `apt install ./velmaro_*.deb` would meet it: its name, its file list, its
# declared dependencies, and a program that runs from an unpacked copy and
# finds its help file beside itself; and a maintainer that is never made up.
#   check_package.sh BUILD_DIR DEBIAN_VERSION
set -euo pipefail
build=$1
version=$2
source "$(dirname "$0")/debpackage.sh"
needs cpack dpkg dpkg-deb dpkg-shlibdeps readelf gzip

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Without VELMARO_MAINTAINER, DEBEMAIL or DEBFULLNAME, cpack stops and says
# how to name one, rather than invent an address.
if grep -q 'set(CPACK_VELMARO_MAINTAINER "")' "$build/CPackConfig.cmake"; then
  if env -u DEBEMAIL -u DEBFULLNAME cpack -G DEB --config "$build/CPackConfig.cmake" \
       -B "$work/nameless" >"$work/nameless.log" 2>&1; then
    fail "a package was built without a maintainer: $(dpkg-deb -f "$work"/nameless/*.deb Maintainer)"
  fi
  grep -q 'VELMARO_MAINTAINER' "$work/nameless.log" \
    || fail "cpack failed without naming VELMARO_MAINTAINER: $(cat "$work/nameless.log")"
fi

build_package "$build" "$version" "$work/out"

# The file list, exactly: the program and its help in a folder of their own,
# a link in /usr/bin, the desktop files, the manual page, the licence, the
# Debian changelog and lintian's overrides.
expected="./usr/bin/velmaro -> ../lib/velmaro/velmaro
./usr/lib/velmaro/Velmaro.chm
./usr/lib/velmaro/velmaro
./usr/share/applications/velmaro.desktop
./usr/share/doc/velmaro/changelog.Debian.gz
./usr/share/doc/velmaro/copyright
./usr/share/icons/hicolor/scalable/apps/velmaro.svg
./usr/share/lintian/overrides/velmaro
./usr/share/man/man1/velmaro.1.gz
./usr/share/metainfo/org.velmaro.Velmaro.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | grep -v '^d' | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort)
[ "$actual" = "$expected" ] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$actual"))"

# Dependencies (regular expressions): computed from the program's libraries,
# plus the font and the SVG plug-in of the window icon.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 'libstdc\+\+6' libqt6core6 libqt6gui6 libqt6widgets6 libmspack0 'libicu[0-9]+' \
               fonts-ipafont-gothic libqt6svg6; do
  [[ ", $depends," =~ ,\ $package[\ ,] ]] || fail "Depends lacks $package: $depends"
done
# Names the font that has what IPA Gothic lacks (𠮷, Hangul).
[ "$(dpkg-deb -f "$deb" Recommends)" = fonts-noto-cjk ] \
  || fail "Recommends is: $(dpkg-deb -f "$deb" Recommends)"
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
# The changelog's newest entry is this version, signed by the package's
# maintainer.
changelog=$(gzip -dc "$root/usr/share/doc/velmaro/changelog.Debian.gz") || fail "broken changelog"
[ "$(head -1 <<<"$changelog")" = "velmaro ($version) unstable; urgency=medium" ] \
  || fail "changelog begins: $(head -1 <<<"$changelog")"
grep -qF -- " -- $(dpkg-deb -f "$deb" Maintainer)  " <<<"$changelog" \
  || fail "the changelog is not signed by the maintainer: $changelog"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$root/usr/bin/velmaro" --version) \
  || fail "velmaro --version failed"
[ "$out" = "Velmaro ${version%-*}" ] || fail "velmaro --version printed: $out"
echo "OK: $(basename "$deb")"
