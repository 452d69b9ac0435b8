#!/usr/bin/env bash
# The options that `velmaro --help` lists are the ones that the manual page
# describes and that both READMEs show (in `velmaro ...` code spans), and
# neither names an option that the program does not know.
#   check_options.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# Option words: "-x", "--word" or a bare "--", standing alone.
options() { grep -oE '(^|[[:space:],|[])--?[a-z-]*' | grep -oE -- '--?[a-z-]*$' | sort -u; }

help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help | options)
[ -n "$help" ] || fail "velmaro --help lists no option"

# The manual page's OPTIONS: the tag line after each .TP.
manual=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$source/data/velmaro.1" \
  | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' | sed 's/\\-/-/g; s/"//g' | options)
[ "$help" = "$manual" ] || fail "--help and the manual page differ:
$(diff <(echo "$help") <(echo "$manual"))"

for readme in README.md README.ja.md; do
  shown=$(grep -oE '`velmaro[^`]*`' "$source/$readme" | tr -d '`' | options || true)
  [ "$help" = "$shown" ] || fail "--help and $readme differ:
$(diff <(echo "$help") <(echo "$shown"))"
done
echo "OK: $(echo $help)"
