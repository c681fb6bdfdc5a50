#!/usr/bin/env bash
# Keeps the layering of the folders: fails naming each include that points
# the wrong way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

core='framework graphics pipeline raster fonts filters pjl pcl5e pclxl postscript'
upper='winnt kernel ui ui6 winnt40 modules model host'
writers='pcl5e pclxl postscript'

# allowed FOLDER TARGET: whether a file under FOLDER may include TARGET's top folder.
allowed() {
    local folder=$1 target=$2 w
    case $folder in
        platform) [ "$target" = platform ]; return ;;
        framework) [ "$target" = framework ] || [ "$target" = platform ]; return ;;
    esac
    if [[ " $core " == *" $folder "* ]]; then
        [[ " $upper " == *" $target "* ]] && return 1
        if [[ " $writers " == *" $folder "* ]]; then
            for w in $writers; do
                [ "$w" != "$folder" ] && [ "$w" = "$target" ] && return 1
            done
        fi
    fi
    return 0
}

status=0
while IFS=: read -r file line text; do
    target=${text#*\"}; target=${target%%/*}
    folder=${file%%/*}
    if ! allowed "$folder" "$target"; then
        echo "$file:$line: $folder/ may not include $target/: $text" >&2
        status=1
    fi
done < <(git ls-files '*.h' '*.cpp' | grep -v '^tests/\|^bench/' | xargs grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' || true)
exit $status
