#!/usr/bin/env bash
# The include check itself: an include from the DEVMODE folder into the DDI
# folder fails, naming file and line; the same include from the DDI side
# into the DEVMODE folder passes. Without arguments, in a tree that is no git
# clone (an unpacked release archive), it reads the tree's files, and fails
# when it finds none. check_includes_test.sh CHECK_SCRIPT
set -euo pipefail
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
mkdir scripts
cp "$check" "$(dirname "$check")/source_files.sh" scripts/
if message=$(scripts/check_includes.sh 2>&1); then
    echo "FAIL: a tree without source files passed the check" >&2
    exit 1
fi
mkdir -p winnt/devmode winnt/ddi
printf '#include "winnt/devmode/dev_mode.h"\n#include "winnt/ddi/ddi_table.h"\n' > winnt/devmode/planted.cpp
printf '#include "winnt/devmode/dev_mode.h"\n' > winnt/ddi/allowed.cpp

if message=$("$check" winnt/devmode/planted.cpp 2>&1); then
    echo "FAIL: the planted include passed the check" >&2
    exit 1
fi
if [[ $message != "winnt/devmode/planted.cpp:2: "* ]]; then
    echo "FAIL: the check did not name file and line: $message" >&2
    exit 1
fi
if ! message=$("$check" winnt/ddi/allowed.cpp 2>&1); then
    echo "FAIL: an include from winnt/ddi/ into winnt/devmode/ was refused: $message" >&2
    exit 1
fi
if message=$(scripts/check_includes.sh 2>&1) || [[ $message != "winnt/devmode/planted.cpp:2: "* ]]; then
    echo "FAIL: outside a git clone the planted include was not refused: $message" >&2
    exit 1
fi
rm winnt/devmode/planted.cpp
if ! message=$(scripts/check_includes.sh 2>&1); then
    echo "FAIL: outside a git clone an allowed include was refused: $message" >&2
    exit 1
fi
echo "include check: planted include refused, allowed include passed, in and outside a clone"
