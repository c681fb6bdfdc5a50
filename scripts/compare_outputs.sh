#!/usr/bin/env bash
# Compares the pages two builds of the driver print: the README's build of
# a base commit against the README's build of this working tree (with its
# uncommitted changes). Both install the three printers, each printer under
# a state directory (PD_ROOT) of its own, and play
#   - the shipped jobs (host/jobs/*.job) drawn as commands (--render vector)
#     and in bands (--render all);
#   - the generated job scripts (bench/pages/generated_jobs.h, written by
#     this tree's write_job_scripts): as written, their own `render` word
#     included; those meant for a watermark with the DEVMODE the document
#     sheet saves after host/sheets/draft-two-watermark.sheet.
# Both builds play the same inputs, this tree's, in the same order (some
# jobs tick the printer's manual-duplex option, which stays with it). The
# time in the job header's JobAcct4 line is masked, at the same length.
#
# Every page of the two files a job printed is then painted at 600 dpi by
# this tree's compare_printed_pages (Ghostscript for the PostScript printer,
# the test-side PCL 5e and PCL XL painters for the others) and compared
# pixel for pixel; two files of the same bytes print the same pages and are
# not painted. Every difference is printed (job, printer, render mode, then
# each page that differs and how many of its pixels, or both page counts)
# and makes the exit status 1; so does a job that plays on one build and
# not on the other, and a file the painters cannot paint exactly (an
# operator or a case they do not know), since its pages would go unjudged.
# The last line counts the outputs and the pages compared.
#
#   scripts/compare_outputs.sh [BASE]
#
# BASE is a commit; by default the commit the change started from, as
# scripts/start_commit.sh finds it (the merge-base of HEAD and main, or HEAD~
# when HEAD is on main; a clone without main takes its remote's default
# branch, or HEAD~). GENERATED=N plays N generated scripts (200 when unset).
# BYTES=1 compares the bytes instead of the pages (the first differing byte
# and both sizes for each difference). PAINT_ALL=1 paints the files of the
# same bytes too (the base's, once), to count every page and to prove that
# every file paints. JOBS=N paints N files at once (nproc when unset).
#
# The base is checked out in a worktree under build-compare/ and built with
# its own scripts/build_main.sh, reusing the compiler cache; the worktree
# and its build stay for the next run against that commit (remove them with
# `git worktree remove --force build-compare/SHA`). On 8 cores shared with
# other builds the plays took 8 minutes (six printers' streams at once, 642
# jobs), and painting each output once (PAINT_ALL=1, 1,120 pages) 6 minutes,
# twice when every output differs; the builds add up to 45 minutes for a base never built before when
# the compiler cache has lost its objects, and little when both are up to
# date. GENERATED=6 plays in about a minute, as a quick look.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ $# -gt 1 ]; then
  echo "usage: scripts/compare_outputs.sh [BASE]" >&2
  exit 2
fi
if [ $# -eq 1 ]; then
  base=$(git rev-parse --verify "$1^{commit}")
else
  base=$("$root/scripts/start_commit.sh")
fi
generated=${GENERATED:-200}
echo "compare_outputs.sh: base $(git log --oneline -1 "$base" | cut -c1-100)" >&2

# --- The two builds.
baseTree=$root/build-compare/$base
if [ ! -d "$baseTree" ]; then
  git worktree add --detach "$baseTree" "$base" >/dev/null
fi
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
echo "compare_outputs.sh: building the base in $baseTree/build" >&2
nice -n 5 "$baseTree/scripts/build_main.sh" -DPD_WERROR=ON >/dev/null
echo "compare_outputs.sh: building this tree in $root/build" >&2
nice -n 5 "$root/scripts/build_main.sh" -DPD_WERROR=ON >/dev/null
nice -n 5 cmake --build "$root/build" --target write_job_scripts compare_printed_pages >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/jobs" "$work/shipped" "$work/paint" "$work/tmp"
"$root/build/bench/pages/write_job_scripts" "$work/jobs" "$generated"
cp "$root"/host/jobs/* "$work/shipped/"
sheet=$root/host/sheets/draft-two-watermark.sheet

declare -A printerOf=([pcl5e]="Office Laser" [pclxl]="Office Laser XL" [postscript]="Office Laser PS")

# play OUT HOST PRINTER JOB [OPTIONS...]: plays JOB and leaves its file, the
# stamp masked, in OUT.gz; a job that does not play leaves OUT.failed with its
# exit status and last message instead.
play() {
  local out=$1 host=$2 printer=$3 job=$4 file status=0
  shift 4
  file=$(cd "$(dirname "$job")" && "$host" play "$(basename "$job")" --printer "$printer" "$@" 2>"$out.err") ||
    status=$?
  if [ "$status" -ne 0 ] || [ ! -f "$file" ]; then
    echo "exit $status: $(tail -n 1 "$out.err" | sed "s|$PD_ROOT|PD_ROOT|g")" >"$out.failed"
  else
    # Kept compressed: the jobs drawn in bands run to gigabytes in all.
    perl -0777 -pe 's/(JobAcct4=)\d{14}/${1}XXXXXXXXXXXXXX/g' "$file" | gzip -1 -n >"$out.gz"
    rm -f "$file"
  fi
  rm -f "$out.err"
}

# stream BUILD_NAME BUILD_DIR MODEL: installs the model's printer in a state
# directory of its own and plays every job on it, one after the other.
stream() {
  local name=$1 model=$3 host=$2/host/host
  local printer=${printerOf[$model]} out=$work/out/$name/$model job mode
  mkdir -p "$out"
  export PD_ROOT=$work/root-$name-$model
  if ! "$host" install --model "$model" >/dev/null; then
    echo "compare_outputs.sh: the $name build does not install $model" >&2
    return
  fi
  "$host" properties --sheet document --printer "$printer" --png "$work/sheet-$name-$model" \
    --script "$sheet" >/dev/null 2>&1 || true
  for job in "$work"/shipped/*.job; do
    for mode in vector all; do
      play "$out/$(basename "$job").$mode" "$host" "$printer" "$job" --render "$mode"
    done
  done
  for job in "$work"/jobs/*.job; do
    case $job in
    *-watermark.job)
      play "$out/$(basename "$job").script" "$host" "$printer" "$job" \
        --devmode "$work/sheet-$name-$model/devmode.bin" ;;
    *) play "$out/$(basename "$job").script" "$host" "$printer" "$job" ;;
    esac
  done
}

echo "compare_outputs.sh: playing the jobs" >&2
start=$SECONDS
pids=()
for model in pcl5e pclxl postscript; do
  stream base "$baseTree/build" "$model" & pids+=($!)
  stream current "$root/build" "$model" & pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
echo "compare_outputs.sh: played in $((SECONDS - start)) s" >&2

# --- The comparison.
# outputOf SIDE KEY: the file a side left for an output, its bytes or its
# failure; empty when it left neither.
outputOf() {
  local file=$work/out/$1/$2
  if [ -e "$file.gz" ]; then echo "$file.gz"; elif [ -e "$file.failed" ]; then echo "$file.failed"; fi
}

# outcome FILE: how a play went, for a message.
outcome() {
  if [ -z "$1" ]; then echo "left nothing"; elif [[ $1 == *.failed ]]; then echo "\"$(cat "$1")\""; else echo played; fi
}

# paint KEY SIDES: this tree's painters on an output's two files (SIDES
# "two"), or on the base's alone ("one", the files being the same); the
# report goes to paint/KEY.report, the exit status to paint/KEY.status.
paint() {
  local key=$1 sides=$2 file=$work/paint/$1 status=0
  local model=${key%%/*} files=("$work/paint/$1.base")
  mkdir -p "$(dirname "$file")"
  zcat "$work/out/base/$key.gz" >"$file.base"
  if [ "$sides" = two ]; then
    zcat "$work/out/current/$key.gz" >"$file.current"
    files+=("$file.current")
  fi
  TEST_TMPDIR=$work/tmp nice -n 5 "$root/build/tests/tools/compare_printed_pages" "${printerOf[$model]}" \
    "${files[@]}" >"$file.report" 2>&1 || status=$?
  sed -i "s|$file.base|the base's file|g; s|$file.current|this tree's file|g" "$file.report"
  echo "$status" >"$file.status"
  rm -f "$file.base" "$file.current"
}

# where KEY: the job, printer and render mode of an output, for a message.
where() {
  local model=${1%%/*} name=${1#*/} mode job
  mode=${name##*.}
  job=${name%.*}
  if [ "$mode" = script ]; then
    mode="as written ($(grep -m1 '^render ' "$work/jobs/$job" | cut -d' ' -f2 || true))"
    mode=${mode/ ()/}
  fi
  echo "$job on \"${printerOf[$model]}\", render $mode"
}

# bytesDiffer A B: prints where two played files' bytes differ.
bytesDiffer() {
  local report offset
  report=$(cmp <(zcat "$1") <(zcat "$2") 2>&1) || true
  offset=$(sed -n 's/.*differ: \(byte\|char\) \([0-9]*\).*/\2/p; s/.*EOF on .* after byte \([0-9]*\).*/\1/p' <<<"$report")
  # cmp counts from 1 where the files differ, and names the length of the
  # shorter file where one is the other's beginning.
  [[ $report == *differ:* ]] && offset=$((offset - 1))
  echo "first differing byte at offset $offset (base $(zcat "$1" | wc -c) bytes, this tree $(zcat "$2" | wc -c))"
}

differences=0
compared=0
identical=0
: >"$work/paint.list"
while IFS= read -r key; do
  compared=$((compared + 1))
  a=$(outputOf base "$key")
  b=$(outputOf current "$key")
  if [[ $a == *.failed && $b == *.failed ]]; then
    if cmp -s "$a" "$b"; then
      echo "note: $(where "$key") plays on neither build: $(cat "$b")" >&2
    else
      echo "DIFFERENT: $(where "$key"): fails differently: base \"$(cat "$a")\", this tree \"$(cat "$b")\""
      differences=$((differences + 1))
    fi
  elif [[ -z $a || -z $b || $a == *.failed || $b == *.failed ]]; then
    echo "DIFFERENT: $(where "$key"): plays on one build only: base $(outcome "$a"), this tree $(outcome "$b")"
    differences=$((differences + 1))
  elif cmp -s "$a" "$b" || cmp -s <(zcat "$a") <(zcat "$b"); then
    identical=$((identical + 1))
    [ -n "${PAINT_ALL:-}" ] && [ -z "${BYTES:-}" ] && echo "$key one" >>"$work/paint.list"
  elif [ -n "${BYTES:-}" ]; then
    echo "DIFFERENT: $(where "$key"): $(bytesDiffer "$a" "$b")"
    differences=$((differences + 1))
  else
    echo "$key two" >>"$work/paint.list"
  fi
done < <( (cd "$work/out" && find base current -type f) | cut -d/ -f2- | sed 's/\.\(failed\|gz\)$//' | sort -u)

if [ -n "${BYTES:-}" ]; then
  echo "compare_outputs.sh: $compared outputs compared byte for byte, $differences different"
  [ "$differences" -eq 0 ]
  exit
fi

echo "compare_outputs.sh: painting $(wc -l <"$work/paint.list") outputs" >&2
start=$SECONDS
export -f paint
export work root
printers=$(declare -p printerOf)
export printers
xargs -r -a "$work/paint.list" -P "${JOBS:-$(nproc)}" -L 1 bash -c 'eval "$printers"; paint "$@"' paint
echo "compare_outputs.sh: painted in $((SECONDS - start)) s" >&2

pages=0
painted=0
while read -r key sides; do
  painted=$((painted + 1))
  report=$work/paint/$key.report
  status=$(cat "$work/paint/$key.status")
  count=$(sed -n 's/^pages \([0-9]*\)$/\1/p' "$report")
  pages=$((pages + ${count:-0}))
  if [ "$status" -ne 0 ] || [ -z "$count" ]; then
    echo "DIFFERENT: $(where "$key"):$([ "$sides" = one ] && echo " (the same bytes)")"
    grep -v '^pages [0-9]*$' "$report" | sed 's/^/  /'
    differences=$((differences + 1))
  fi
done <"$work/paint.list"

echo "compare_outputs.sh: $compared outputs compared, $identical of the same bytes;" \
  "$painted painted, $pages pages pixel for pixel; $differences different"
[ "$differences" -eq 0 ]
