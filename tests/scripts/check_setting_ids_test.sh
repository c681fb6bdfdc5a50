#!/usr/bin/env bash
# The setting-number check itself, on a small planted tree: a setting number
# named outside the table is refused with its file and line, whether as an
# ...Id constant, as a DWORD of a number the table names, or in an array of
# ids; a constant the allowlist names passes; a number named twice in the
# table is refused; in and outside a git clone. check_setting_ids_test.sh CHECK_SCRIPT
set -euo pipefail
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
git init -q
mkdir -p scripts framework/settings pages
cp "$check" "$(dirname "$check")/source_files.sh" scripts/
cat > framework/settings/setting_ids.h <<'H'
namespace setting {
inline constexpr DWORD printerStage = 76;
inline constexpr DWORD duplex = 253;
}
H
printf '# FILE NAME\npages/record.cpp kRecordSize  # a size\n' > scripts/setting_ids_allowlist.txt
printf 'constexpr WORD kDialogId = 7400;\nconstexpr DWORD kRecordSize = 76;\n' > pages/record.cpp
printf 'constexpr DWORD kCount = 3;\nconstexpr int kLines = 253;\n' > pages/plain.cpp
git add -A

staged() { if [ -d .git ]; then git add -A; fi; }
expectRefused() {  # FILE TEXT WHERE
    printf '%s\n' "$2" > "$1"; staged
    if message=$(scripts/check_setting_ids.sh 2>&1); then
        echo "FAIL: $2 passed the check" >&2; exit 1
    fi
    [[ $message == "$3: "* ]] || { echo "FAIL: the check did not name $3: $message" >&2; exit 1; }
    rm "$1"; staged
}
scripts/check_setting_ids.sh || { echo "FAIL: a clean tree was refused" >&2; exit 1; }
expectRefused pages/duplex.cpp 'constexpr DWORD kDuplexId = 253;' pages/duplex.cpp:1
expectRefused pages/binding.cpp $'// two-sided\nconstexpr DWORD kBinding = 253;' pages/binding.cpp:2
expectRefused pages/watched.cpp $'constexpr DWORD kWatched[] = {3,\n    253};' pages/watched.cpp:1
expectRefused pages/unknown.cpp 'static constexpr LONG kNewSettingId = 1234;' pages/unknown.cpp:1
# An unpacked release archive is no git clone: the check reads the tree.
rm -rf .git
scripts/check_setting_ids.sh || { echo "FAIL: outside a git clone a clean tree was refused" >&2; exit 1; }
expectRefused pages/duplex.cpp 'constexpr DWORD kDuplexId = 253;' pages/duplex.cpp:1
echo 'inline constexpr DWORD pageStage = 76;' >> framework/settings/setting_ids.h
if message=$(scripts/check_setting_ids.sh 2>&1) || [[ $message != *"76 is already named printerStage"* ]]; then
    echo "FAIL: a number named twice in the table passed: $message" >&2; exit 1
fi
echo "setting-number check: planted names refused, allowed constants passed"
