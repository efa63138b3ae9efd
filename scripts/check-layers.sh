#!/usr/bin/env bash
# Checks that the libraries include one another only downwards through the layers:
#
#   platform -> building/script, building/data -> report, barcode -> building -> viewer -> start -> app
#
# A folder may include its own headers and those of the layers below it; building/data may use the
# report language of building/script beside it, and barcode the report beside it. tests/, tools/,
# bench/ and fuzz/ may include anything, and no library includes them. Prints each include that goes
# the wrong way and fails when there is one.
#
# Usage: scripts/check-layers.sh [source root]   (default: the folder above this script)
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The layer a project path belongs to ("building/script/parser.h" -> building/script), or nothing
# for a path outside the libraries.
layer_of() {
    case $1 in
    platform/*) echo platform ;;
    building/script/*) echo building/script ;;
    building/data/*) echo building/data ;;
    building/*) echo building ;;
    report/*) echo report ;;
    barcode/*) echo barcode ;;
    viewer/*) echo viewer ;;
    start/*) echo start ;;
    app/*) echo app ;;
    tests/* | tools/* | bench/* | fuzz/*) echo outside ;;
    *) echo unknown ;;
    esac
}

# The layers each layer may include.
declare -A allowed=(
    [platform]="platform"
    [building/script]="platform building/script"
    [building/data]="platform building/script building/data"
    [report]="platform building/script building/data report"
    [barcode]="platform building/script building/data report barcode"
    [building]="platform building/script building/data report barcode building"
    [viewer]="platform building/script building/data report barcode building viewer"
    [start]="platform building/script building/data report barcode building viewer start"
    [app]="platform building/script building/data report barcode building viewer start app"
)

failures=0
checked=0
for folder in platform building/script building/data report barcode building viewer start app; do
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [[ -f $file ]] || continue
        checked=$((checked + 1))
        while IFS=: read -r line target; do
            # An include without a folder is a header beside the file.
            [[ $target == */* ]] || target="$folder/$target"
            to=$(layer_of "$target")
            if [[ " ${allowed[$folder]} " != *" $to "* ]]; then
                echo "$file:$line: $folder includes $target ($to)"
                failures=$((failures + 1))
            fi
        done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
                 sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
    done
done

if ((checked == 0)); then
    echo "no library sources under $root" >&2
    exit 2
fi
if ((failures > 0)); then
    echo "$failures include(s) against the layers in $checked files" >&2
    exit 1
fi
echo "layers: $checked files include only downwards"
