#!/usr/bin/env bash
# Every project include names its layer ("model/renamelist.h"), and a layer
# includes only itself and the layers below it:
#   app -> ui -> help -> edits, rename -> model
# Prints each include that breaks this and fails; silent when all is well.
set -euo pipefail
src=${1:?usage: check_layers.sh SRC_DIR}
cd "$src"

allowed() {
    case $1 in
        model) echo "model" ;;
        edits) echo "edits model" ;;
        rename) echo "rename model" ;;
        help) echo "help rename model" ;;
        ui) echo "ui help edits rename model" ;;
        app) echo "app ui help edits rename model" ;;
        *) echo "" ;;
    esac
}

status=0
for dir in */; do
    layer=${dir%/}
    may=$(allowed "$layer")
    if [ -z "$may" ]; then
        echo "$layer/: a folder that is no known layer" >&2
        status=1
        continue
    fi
    while IFS=: read -r file line text; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
        case $target in
            *.moc) continue ;;
            */*) ;;
            *)
                echo "$file:$line: \"$target\" does not name its layer" >&2
                status=1
                continue
                ;;
        esac
        to=${target%%/*}
        if ! grep -qw -- "$to" <<<"$may"; then
            echo "$file:$line: $layer/ may not include $target (a layer above it)" >&2
            status=1
        fi
    done < <(grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$layer" -r --include='*.h' --include='*.cpp' || true)
done
exit $status
