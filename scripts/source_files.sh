#!/usr/bin/env bash
# Lists the repository's files whose names match the patterns, relative to
# its root, one a line: git's list in a clone, the tree itself in an unpacked
# release archive (without the build trees and hidden folders .gitignore
# keeps out). Fails when nothing matches: a check that reads no file proves
# nothing. source_files.sh PATTERN...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if command -v git > /dev/null &&
   [ "$(git rev-parse --show-toplevel 2> /dev/null)" = "$root" ]; then
    files=$(git ls-files "$@")
else
    names=()
    for pattern in "$@"; do
        names+=(${names:+-o} -name "$pattern")
    done
    files=$(find . -type d \( -path './.*' -o -path './build*' \) -prune \
                -o -type f \( "${names[@]}" \) -print | sed 's|^\./||' | LC_ALL=C sort)
fi
if [ -z "$files" ]; then
    echo "source_files: no file in $root matches $*" >&2
    exit 1
fi
printf '%s\n' "$files"
