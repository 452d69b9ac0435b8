#!/usr/bin/env bash
# The AppStream metadata names the project's web addresses and its screenshot
# exactly when the build is given them, and is valid either way.
#   check_metainfo.sh CMAKE SOURCE_DIR [APPSTREAMCLI]
set -euo pipefail
cmake=$1
source_dir=$2
appstreamcli=${3:-}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() { # OUTPUT, then -DNAME=VALUE...
  local output=$1
  shift
  "$cmake" "$@" -DSOURCE="$source_dir/data/org.velmaro.Velmaro.metainfo.xml" -DOUTPUT="$output" \
    -P "$source_dir/data/Metainfo.cmake"
}
validate() {
  [ -z "$appstreamcli" ] || "$appstreamcli" validate --no-net "$1" || fail "$1 is not valid"
}

# None given: no web address at all, so none is made up.
render "$work/bare.xml"
if grep -n '://\|<screenshot\|<url' "$work/bare.xml"; then
  fail "an address that nobody gave"
fi
validate "$work/bare.xml"

# All given: each in its element, the screenshot with its captions.
render "$work/full.xml" -DHOMEPAGE=https://velmaro.example/ \
  -DBUGTRACKER=https://velmaro.example/issues \
  -DSCREENSHOT=https://velmaro.example/docs/screenshot.png
for element in '<url type="homepage">https://velmaro.example/</url>' \
               '<url type="bugtracker">https://velmaro.example/issues</url>' \
               '<image>https://velmaro.example/docs/screenshot.png</image>' \
               '<caption xml:lang="ja">'; do
  grep -qF "$element" "$work/full.xml" || fail "no $element"
done
validate "$work/full.xml"

# Something that is no web address stops the build.
if render "$work/bad.xml" -DSCREENSHOT=docs/screenshot.png 2>"$work/bad.log"; then
  fail "a path taken for a web address"
fi
grep -q 'no web address' "$work/bad.log" || fail "$(cat "$work/bad.log")"
echo OK
