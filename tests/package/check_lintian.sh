#!/usr/bin/env bash
# lintian finds no error and no warning in the Debian package, but for those
# that data/debian/lintian-overrides overrides, each with a comment that says
# why; an override that no longer matches anything fails too.
#   check_lintian.sh BUILD_DIR DEBIAN_VERSION SOURCE_DIR
set -euo pipefail
build=$1
version=$2
source_dir=$3
source "$(dirname "$0")/debpackage.sh"
needs lintian cpack dpkg dpkg-shlibdeps gzip

overrides="$source_dir/data/debian/lintian-overrides"
undocumented=$(awk '/^#/ { said = 1; next } /^[[:space:]]*$/ { said = 0; next }
                    { if (!said) print; said = 0 }' "$overrides")
[ -z "$undocumented" ] || fail "overrides without a comment above them:
$undocumented"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_package "$build" "$version" "$work/out"

# Overridden tags are shown (O:) with their reasons, and the verdict is read
# from the tags, since lintian's exit code counts overridden ones too. Root is
# warned against, not refused; that line is lintian's, not the package's.
status=0
lintian --fail-on none --display-info --display-experimental --show-overrides --tag-display-limit 0 \
  "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" || status=$?
grep -v 'running with root privileges is not recommended' "$work/lintian.err" >&2 || true
cat "$work/lintian.txt"
[ "$status" -eq 0 ] || fail "lintian could not check the package (exit $status)"
if grep -qE '^[EW]: ' "$work/lintian.txt"; then
  fail "lintian reports errors or warnings"
fi
if grep -E '(unused|mismatched)-override' "$work/lintian.txt"; then
  fail "an override matches nothing"
fi
echo "OK: lintian on $(basename "$deb")"
