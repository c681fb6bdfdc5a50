#!/usr/bin/env bash
# The include check itself: an include from the DEVMODE folder into the DDI
# folder fails, naming file and line; the same include from the DDI side
# into the DEVMODE folder passes. An include that points the wrong way
# fails however it is spelled (relative to its file, from the root through
# other folders, in angle brackets); system headers in angle brackets pass.
# Without arguments, in a tree that is no git clone (an unpacked release
# archive), it reads the tree's files, and fails when it finds none. check_includes_test.sh CHECK_SCRIPT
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

# spelled FILE LINE VERDICT: the check on FILE holding LINE alone refuses it
# (VERDICT refused, naming its line) or passes it (VERDICT passed).
spelled() {
    local file=$1 text=$2 verdict=$3 message
    mkdir -p "$(dirname "$file")"
    printf '%s\n' "$text" > "$file"
    if message=$("$check" "$file" 2>&1); then
        [ "$verdict" = passed ] && return
        echo "FAIL: $file: '$text' passed the check" >&2
    elif [ "$verdict" = refused ] && [[ $message == "$file:1: "* ]]; then
        return
    else
        echo "FAIL: $file: '$text': $message" >&2
    fi
    exit 1
}
spelled pipeline/relative.cpp '#include "../winnt/device/render_device_nt.h"' refused
spelled pipeline/relative.cpp '#include "./../winnt/device/render_device_nt.h"' refused
spelled pipeline/angled.cpp '#include <winnt/device/render_device_nt.h>' refused
spelled pipeline/angled.cpp '#  include <host/job_script.h>' refused
spelled framework/angled.cpp '#include <pipeline/command.h>' refused
spelled pcl5e/relative.cpp '#include "../pclxl/lynxel.h"' refused
spelled winnt/devmode/relative.cpp '#include "../ddi/ddi_table.h"' refused
spelled pclxl/rooted.cpp '#include "pclxl/../postscript/postscript.h"' refused
spelled pclxl/angled.cpp '#include <pclxl/./../postscript/postscript.h>' refused
spelled pclxl/rooted.cpp '#include "postscript/../pclxl/lynxel.h"' passed
spelled pipeline/relative.cpp '#include "../graphics/clip.h"' passed
spelled framework/relative.cpp '#include "../platform/win32/windows_types.h"' passed
spelled winnt/ddi/relative.cpp '#include "../devmode/dev_mode.h"' passed
spelled platform/angled.cpp '#include <sys/stat.h>' passed
spelled platform/angled.cpp '#include <sanitizer/lsan_interface.h>' passed
rm pipeline/relative.cpp pipeline/angled.cpp framework/angled.cpp pcl5e/relative.cpp winnt/devmode/relative.cpp \
    pclxl/rooted.cpp pclxl/angled.cpp framework/relative.cpp winnt/ddi/relative.cpp platform/angled.cpp

rm winnt/devmode/planted.cpp
if ! message=$(scripts/check_includes.sh 2>&1); then
    echo "FAIL: outside a git clone an allowed include was refused: $message" >&2
    exit 1
fi
echo "include check: planted includes refused however spelled, allowed includes passed, in and outside a clone"
