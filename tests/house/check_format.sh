#!/usr/bin/env bash
# The C++ sources of src/, tests/ and bench/ are as the checked-in
# .clang-format lays them out; prints the lines that differ and fails.
#   check_format.sh SOURCE_DIR CLANG_FORMAT
set -euo pipefail
cd "${1:?usage: check_format.sh SOURCE_DIR CLANG_FORMAT}"
clang_format=${2:?usage: check_format.sh SOURCE_DIR CLANG_FORMAT}
mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
"$clang_format" --dry-run --Werror "${files[@]}"
