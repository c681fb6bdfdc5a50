#!/usr/bin/env bash
# The kernel floating-point check itself, on the user-mode graphics library,
# which computes with the processor's floating point: the check refuses it,
# naming each function and an instruction; with those functions on an
# allowlist (name, " | ", reason) it passes; an entry whose function
# computes no floating point fails it, named.
#   check_kernel_float_test.sh CHECK_SCRIPT USER_MODE_LIBRARY
set -euo pipefail
check=$1
library=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: > "$scratch/empty.txt"

if "$check" "$library" "$scratch/empty.txt" 2> "$scratch/refused.txt" > /dev/null; then
    echo "FAIL: floating point in $library passed the check" >&2
    exit 1
fi
if ! grep -q '^floating point in kernel code: .* ([a-z0-9]*)$' "$scratch/refused.txt"; then
    echo "FAIL: the check named no function:" >&2
    cat "$scratch/refused.txt" >&2
    exit 1
fi
sed -n 's/^floating point in kernel code: \(.*\) ([a-z0-9]*)$/\1 | planted reason/p' "$scratch/refused.txt" \
    > "$scratch/allowed.txt"
if ! message=$("$check" "$library" "$scratch/allowed.txt" 2>&1); then
    echo "FAIL: the allowlist was not honoured: $message" >&2
    exit 1
fi
cp "$scratch/allowed.txt" "$scratch/stale.txt"
echo "plantedFunctionWithoutFloats() | planted reason" >> "$scratch/stale.txt"
if message=$("$check" "$library" "$scratch/stale.txt" 2>&1); then
    echo "FAIL: the needless entry passed the check" >&2
    exit 1
fi
if [[ $message != *"(the entry must go): plantedFunctionWithoutFloats()"* ||
      $message == *"floating point in kernel code"* ]]; then
    echo "FAIL: the needless entry was not named alone: $message" >&2
    exit 1
fi
# The optimiser's clones of a function are judged under its own name.
mkdir "$scratch/bin"
cat > "$scratch/bin/objdump" <<'DISASSEMBLY'
#!/bin/sh
printf '0000000000001000 <planted(int) [clone .part.0]>:\n    1000:\tcvtsi2sd %%eax,%%xmm0\n'
printf '0000000000001010 <planted(int) [clone .cold]>:\n    1010:\tdivsd  %%xmm1,%%xmm0\n'
DISASSEMBLY
chmod +x "$scratch/bin/objdump"
if PATH="$scratch/bin:$PATH" "$check" "$library" "$scratch/empty.txt" 2> "$scratch/clone.txt" > /dev/null ||
   [ "$(cat "$scratch/clone.txt")" != $'floating point in kernel code: planted(int) (cvtsi2sd)\n1 function(s) compute with the processor\'s floating point' ]; then
    echo "FAIL: the clones were not refused under their function's name:" >&2
    cat "$scratch/clone.txt" >&2
    exit 1
fi
echo "planted(int) | planted reason" > "$scratch/clone_allowed.txt"
if ! message=$(PATH="$scratch/bin:$PATH" "$check" "$library" "$scratch/clone_allowed.txt" 2>&1) ||
   [[ $message == *"entry must go"* ]]; then
    echo "FAIL: the function's entry did not admit its clones: $message" >&2
    exit 1
fi
echo "kernel float check: $(wc -l < "$scratch/allowed.txt") function(s) refused, then passed on the allowlist; a needless entry refused"
