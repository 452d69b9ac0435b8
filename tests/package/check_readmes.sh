#!/usr/bin/env bash
# The English and the Japanese README say the same things: section by
# section, the same number of paragraphs and list items, the same commands,
# code spans and links, and the same terms that no translation changes (see
# readme_outline.pl). On a difference, the sections are named in both.
#   check_readmes.sh SOURCE_DIR
set -euo pipefail
here=$(dirname "$0")
outline() { perl "$here/readme_outline.pl" "$1"; }
if ! diff -U2 <(outline "$1/README.md") <(outline "$1/README.ja.md"); then
  echo "Sections:" >&2
  paste -d'|' <(echo "0 (before the first heading)"; grep '^## ' "$1/README.md") \
              <(echo; grep '^## ' "$1/README.ja.md") | nl -v0 -s': ' >&2
  exit 1
fi
