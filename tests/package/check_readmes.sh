#!/usr/bin/env bash
# The English and the Japanese README give the same commands (their indented
# lines), apart from the placeholders' words in brackets.
#   check_readmes.sh SOURCE_DIR
set -euo pipefail
commands() { grep -E '^    [^ ]' "$1" | sed -E 's/\[[^]]*\]/[…]/g'; }
diff <(commands "$1/README.md") <(commands "$1/README.ja.md")
