#!/usr/bin/env bash
# The setting-number check itself, on a small planted tree, in and outside a
# git clone: each spelling of a setting number named again is refused with
# its file and line; a number the header names but used as no setting, and a
# constant the allowlist names, pass; an allowlist entry the check does not
# need, and a number or name the header gives twice, are refused.
# check_setting_ids_test.sh CHECK_SCRIPT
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
# Where the tree gives setting numbers: the second of value's two arguments.
cat > pages/sides.cpp <<'C'
#include "framework/settings/setting_ids.h"
int sides(const Document& document) { return value(document, setting::duplex); }
C
uses='#include "framework/settings/setting_ids.h"'
give='int s(const Document& d) { return value(d, '  # gives its argument where setting::duplex goes
printf '# FILE NAME  # why\npages/dialog.cpp kDialogId  # a dialog resource id\n%s\n' \
    'pages/placeholder.cpp kAny  # any setting number serves' > scripts/setting_ids_allowlist.txt
printf 'constexpr WORD kDialogId = 7400;\n' > pages/dialog.cpp
printf '%b\n' "$uses\nconstexpr DWORD kAny = 76;\n${give}kAny); }" > pages/placeholder.cpp
git add -A

# Each case: the place the check must name (its file is planted with the
# text), then any further FILE and TEXT pairs the case needs.
refused=(
    "pages/define_id.cpp:1|#define SIDES_ID 7"
    "pages/define.cpp:2|$uses\n#define SIDES 253\n${give}SIDES); }"
    "pages/enum.cpp:2|$uses\nenum : DWORD { kTitle = 7, kBinding = 253 };\n${give}kBinding); }"
    "pages/enum_class.cpp:4|$uses\nenum class Item : WORD {\n    kTitle = 7,\n    kBinding = 253,\n};\n\
${give}static_cast<DWORD>(Item::kBinding)); }"
    "pages/int.cpp:2|$uses\nconstexpr int kLines = 253;\n${give}kLines); }"
    "pages/short.cpp:2|$uses\nstatic const SHORT kSides = 0xFD;\n${give}DWORD(kSides)); }"
    "pages/auto.cpp:2|$uses\nconstexpr auto kSides = DWORD{253};\n${give}kSides); }"
    "pages/unsigned.cpp:2|$uses\nconstexpr unsigned long kSides = 253UL;\n${give}kSides); }"
    "pages/new_id.cpp:1|static constexpr LONG kNewSettingId = 1234;"
    "pages/id_list.cpp:2|// the watched ones\nconstexpr WORD kWatchedIds[] = {1,\n    2};"
    "pages/list.cpp:2|$uses\nconst unsigned kWatched[] = {3,\n    253};\n${give}kWatched[1]); }"
    "pages/array.cpp:2|$uses\nconstexpr std::array<DWORD, 2> kWatched{76, 253};\n\
int s(const Document& d) {\n    int n = 0;\n    for (const DWORD id : kWatched)\n\
        n += value(d, id);\n    return n;\n}"
    "pages/alias_id.cpp:2|$uses\nconstexpr DWORD kCopiesId = setting::duplex;"
    "pages/alias.cpp:2|$uses\ninline constexpr int kSides = static_cast<int>(setting::duplex);"
    "pages/define_alias.cpp:1|#define SIDES setting::duplex"
    "pages/enum_alias.cpp:1|enum { kSides = setting::duplex };"
    "pages/binding.h:1|constexpr SHORT kBinding = 253;|\
pages/binding.cpp|#include \"pages/binding.h\"\n$uses\n${give}kBinding); }"
)
# A number the header names, given where no setting number goes: to a
# variable named as the call that takes setting numbers, or to that call's
# namesake in a file that uses no settings; an id computed, not written.
allowed=(
    "pages/lines.cpp|$uses\nconstexpr int kLines = 253;\nint height(int lines) { return lines * kLines; }"
    "pages/record.cpp|$uses\nconstexpr DWORD kRecordSize = 76;\n\
${give}setting::duplex) + read(d, kRecordSize); }"
    "pages/tray.cpp|$uses\nconstexpr SHORT kEnvelopeTrayId = trayId(5);"
    "pages/buffer.cpp|$uses\nconstexpr size_t kRoom = 253;\nvoid s(const Document& d) { Reader value(d, kRoom); }"
    "pages/table.cpp|constexpr int kRows = 253;\nint s(const Table& t) { return value(t, kRows); }"
)

staged() { if [ -d .git ]; then git add -A; fi; }
planted=()
plant() {  # FILE TEXT [FILE TEXT]...
    while (($#)); do printf '%b\n' "$2" > "$1"; planted+=("$1"); shift 2; done
}
# All cases at once, as the check is slow to start: it must name the refused
# places, each once, and nothing else.
runCases() {  # MODE
    scripts/check_setting_ids.sh || { echo "FAIL ($1): a clean tree was refused" >&2; exit 1; }
    local entry expected=()
    for entry in "${refused[@]}" "${allowed[@]}"; do
        IFS='|' read -ra parts <<< "$entry"
        if [[ ${parts[0]} == *:* ]]; then
            expected+=("${parts[0]}")
            plant "${parts[0]%:*}" "${parts[@]:1}"
        else
            plant "${parts[@]}"
        fi
    done
    staged
    if message=$(scripts/check_setting_ids.sh 2>&1); then
        echo "FAIL ($1): the planted names passed" >&2; exit 1
    fi
    named=$(sed 's/: .*//' <<< "$message" | LC_ALL=C sort)
    want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
    if [ "$named" != "$want" ]; then
        echo "FAIL ($1): the check named other places than the planted ones:" >&2
        diff <(echo "$want") <(echo "$named") >&2 || true
        echo "$message" >&2; exit 1
    fi
    rm "${planted[@]}"; planted=(); staged
}
runCases "in a clone"
# An unpacked release archive is no git clone: the check reads the tree.
rm -rf .git
runCases "outside a clone"

# An entry the check does not need would excuse a later constant unseen.
echo 'pages/gone.cpp kGone  # gone' >> scripts/setting_ids_allowlist.txt
if message=$(scripts/check_setting_ids.sh 2>&1) ||
   [[ $message != *"setting_ids_allowlist.txt:4: pages/gone.cpp kGone names no constant"* ]]; then
    echo "FAIL: an allowlist entry naming nothing passed: $message" >&2; exit 1
fi
sed -i '$d' scripts/setting_ids_allowlist.txt
for twice in 'inline constexpr DWORD pageStage = 76;|76 is already named printerStage' \
             'inline constexpr DWORD duplex = 254;|duplex is already 253'; do
    cp framework/settings/setting_ids.h header.saved
    echo "${twice%%|*}" >> framework/settings/setting_ids.h
    if message=$(scripts/check_setting_ids.sh 2>&1) || [[ $message != *"${twice#*|}"* ]]; then
        echo "FAIL: the header's ${twice%%|*} passed: $message" >&2; exit 1
    fi
    mv header.saved framework/settings/setting_ids.h
done
echo "setting-number check: planted names refused, allowed constants passed"
