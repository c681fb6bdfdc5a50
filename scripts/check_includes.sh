#!/usr/bin/env bash
# Keeps the layering of the folders: fails naming each include that points
# the wrong way. check_includes.sh [FILE...]: the given files, relative to the
# working directory; without any, every source file of the repository
# outside tests/ and bench/. An include is judged by the file it names,
# however it is spelled: "../winnt/x.h" from the including file's folder,
# "pclxl/../winnt/x.h" and <winnt/x.h> from the root, as "winnt/x.h" (angle
# brackets around any other first folder, <sys/stat.h>, name a system
# header).
set -euo pipefail

core='framework graphics pipeline raster fonts filters pjl pcl5e pclxl postscript'
upper='winnt kernel ui winnt40 modules model host'
writers='pcl5e pclxl postscript'
ours="platform $core $upper"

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

# The Windows layer's DEVMODE and platform services go into the
# user-interface libraries too, which link none of the DDI, device or
# engine-font code.
graphicsOnly='winnt/ddi winnt/device winnt/fonts'

# allowedInWinnt FILE TARGET: whether FILE may include the path TARGET.
allowedInWinnt() {
    local file=$1 target=$2 g
    case $file in
        winnt/devmode/*|winnt/services/*)
            for g in $graphicsOnly; do
                [[ $target == "$g"/* ]] && return 1
            done ;;
    esac
    return 0
}

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
    cd "$root"
    files=$("$root/scripts/source_files.sh" '*.h' '*.cpp')
    set -- $(grep -v '^tests/\|^bench/' <<< "$files")
    [ $# -gt 0 ] || { echo "check_includes: no source file outside tests/ and bench/" >&2; exit 1; }
fi

# normalised PATH: PATH without its "." and "folder/.." steps.
normalised() {
    local IFS=/ step
    local -a kept=()
    for step in $1; do
        case $step in
            ''|.) ;;
            ..) if [ ${#kept[@]} -gt 0 ] && [ "${kept[-1]}" != .. ]; then unset 'kept[-1]'; else kept+=(..); fi ;;
            *) kept+=("$step") ;;
        esac
    done
    echo "${kept[*]}"
}

# included FILE TEXT: sets `path` to the path, from the root, of the file
# the include line TEXT of FILE names; empty for a system header.
included() {
    local file=$1 text=$2
    path=
    if [[ $text =~ \"([^\"]*)\" ]]; then
        path=${BASH_REMATCH[1]}
        case $path in
            ./*|../*) path=$(normalised "$(dirname "$file")/$path") ;;
            *) path=$(normalised "$path") ;;
        esac
    elif [[ $text =~ \<([^\>]*)\> ]]; then
        path=$(normalised "${BASH_REMATCH[1]}")
        [[ " $ours " == *" ${path%%/*} "* ]] || path=
    fi
}

status=0
while IFS=: read -r file line text; do
    included "$file" "$text"
    [ -n "$path" ] || continue
    target=${path%%/*}
    folder=${file%%/*}
    if ! allowed "$folder" "$target"; then
        echo "$file:$line: $folder/ may not include $target/: $text" >&2
        status=1
    elif ! allowedInWinnt "$file" "$path"; then
        echo "$file:$line: ${file%/*}/ may not include ${path%/*}/: $text" >&2
        status=1
    fi
done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*/' "$@" || true)
exit $status
