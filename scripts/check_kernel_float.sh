#!/usr/bin/env bash
# Kernel-mode code may not compute with the processor's floating point: its
# fractions go through the engine's floating-point objects. This check reads
# the disassembly of a built library and fails naming every function that
# holds a floating-point arithmetic, comparison or conversion instruction
# (x87, or scalar and packed SSE) and is not on the allowlist. Moves of a
# value's bits through the vector registers are not arithmetic and pass.
#   check_kernel_float.sh LIBRARY [ALLOWLIST]
# The allowlist holds one demangled function name a line (the whole name
# objdump prints, parameters included), then " | " and why it may; an entry
# whose function no longer computes with floating point (or is gone) fails
# the check too, named, so that the list shrinks as the code is converted
# and never speaks for a function that no longer needs it. The library to
# judge is the one users run: the README's build, at its own optimisation.
set -euo pipefail
library=$1
allowlist=${2:-$(dirname "$0")/kernel_float_allowlist.txt}
[ -r "$library" ] || { echo "check_kernel_float: cannot read $library" >&2; exit 2; }
[ -r "$allowlist" ] || { echo "check_kernel_float: cannot read $allowlist" >&2; exit 2; }

objdump -d -C --no-show-raw-insn "$library" | awk -v allowlist="$allowlist" '
BEGIN {
    while ((getline line < allowlist) > 0) {
        split(line, parts, / \| /)
        if (parts[1] != "")
            allowed[parts[1]] = 1
    }
    sse = "^v?(add|sub|mul|div|sqrt|min|max|rcp|rsqrt|round|hadd|hsub|addsub|dp)(ss|sd|ps|pd)$"
    conversion = "^v?cvtt?(si2ss|si2sd|ss2si|sd2si|ss2sd|sd2ss|dq2ps|dq2pd|ps2dq|pd2dq|ps2pd|pd2ps|pi2ps|ps2pi|pi2pd|pd2pi)[lq]?$"
    comparison = "^v?(u?comis[sd]|cmp[a-z]*(ss|sd|ps|pd))$"
    fused = "^vf(n?m(add|sub)|maddsub|msubadd)[0-9]*(ss|sd|ps|pd)$"
    x87 = "^f[a-z0-9]*$"
}
/^[0-9a-f]+ <.*>:$/ {
    name = $0
    sub(/^[0-9a-f]+ </, "", name)
    sub(/>:$/, "", name)
    # The optimiser splits a function into clones (a part inlined into its
    # callers, a cold path, a copy for constant arguments); each is still
    # the function the allowlist judges.
    gsub(/ \[clone [^]]*\]/, "", name)
    next
}
/^ +[0-9a-f]+:\t/ {
    split($0, fields, "\t")
    n = split(fields[2], words, " ")
    for (i = 1; i <= n; i++)
        if (words[i] !~ /^(rep|repz|repnz|repe|repne|lock|bnd|notrack|data16|cs|ds|es|ss|fs|gs|addr32|rex(\.[A-Z]+)?)$/)
            break
    op = words[i]
    if (op ~ sse || op ~ conversion || op ~ comparison || op ~ fused || (op ~ x87 && op !~ /^(fxsave|fxrstor)(64)?$/)) {
        if (name in allowed)
            used[name] = 1
        else if (!(name in reported)) {
            reported[name] = op
            order[++count] = name
        }
    }
}
END {
    stale = 0
    for (name in allowed)
        if (!(name in used)) {
            printf "allowed but free of floating point (the entry must go): %s\n", name > "/dev/stderr"
            ++stale
        }
    for (i = 1; i <= count; i++)
        printf "floating point in kernel code: %s (%s)\n", order[i], reported[order[i]] > "/dev/stderr"
    if (count > 0)
        printf "%d function(s) compute with the processor'"'"'s floating point\n", count > "/dev/stderr"
    if (stale > 0)
        printf "%d allowlist entr%s without floating point\n", stale, stale == 1 ? "y" : "ies" > "/dev/stderr"
    if (count > 0 || stale > 0)
        exit 1
}'
echo "no floating-point arithmetic in $(basename "$library") outside the allowlist"
