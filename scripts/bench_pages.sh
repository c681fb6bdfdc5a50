#!/usr/bin/env bash
# Compares the driver's cost per page on its three printers with Ghostscript
# turning the same drawing into PCL XL (pxlmono) and PCL 5e (ljet4) at 600
# dpi on Letter: the CPU time (user + system) of the whole process and the
# bytes of each extra page over a longer job, medians of five runs
# interleaved; the instructions of each extra page and of the 1-page job,
# counted by callgrind, which does not drift with the machine's load; the
# instructions and system calls of a job of one rectangle; the bytes of
# each extra page on the PostScript printer drawn in bands (`--render
# all`); then the peak memory of a long job against a 1-page one. Needs
# ./scripts/run.sh to have built build/ (BUILD_DIR names another build
# tree).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
host=$build/host/host
generator=$build/bench/pages/write_pages
for program in "$host" "$generator"; do
  if [ ! -x "$program" ]; then
    echo "bench_pages.sh: $program is missing: run ./scripts/run.sh first" >&2
    exit 1
  fi
done
"$root/scripts/setup.sh"

runs=5
pages=(text vectors image)
# The driver's three printers, then Ghostscript's two devices.
programs=(pcl5e pclxl postscript pxlmono ljet4)
declare -A printer=([pcl5e]="Office Laser" [pclxl]="Office Laser XL" [postscript]="Office Laser PS")
# Pages of the job whose extra pages are timed, long enough that the pages,
# not the start-up's noise, make up most of the time measured: the host and
# pxlmono spend a few milliseconds or less on a text or vector page, ljet4
# tens of milliseconds on every page, which 20 pages measure well.
declare -A timedJob=([text]=200 [vectors]=200 [image]=20)
# timedPages PAGE PROGRAM: the pages of PROGRAM's timed job of PAGE.
timedPages() {
  if [ "$2" = ljet4 ] && [ "${timedJob[$1]}" -gt 20 ]; then echo 20; else echo "${timedJob[$1]}"; fi
}
# Pages of the job whose instructions are counted: a count does not drift,
# so a few pages give the cost of one exactly, and callgrind runs some fifty
# times slower than the program.
declare -A countedJob=([text]=5 [vectors]=5 [image]=3)
longJob=500  # pages of the job whose peak memory is set against one page's
# Pages of the job drawn in bands whose bytes are measured: bytes do not
# drift, so one run of a few pages measures a page.
bandedJob=3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PD_ROOT=$work/root
"$host" install >/dev/null
"$host" install --model pclxl >/dev/null
"$host" install --model postscript >/dev/null
for count in 1 $(printf '%s\n' "${timedJob[@]}" "${countedJob[@]}" "$bandedJob" | sort -un) "$longJob"; do
  [ -d "$work/p$count" ] && continue
  mkdir "$work/p$count"
  "$generator" "$work/p$count" "$count"
done
mkdir "$work/rect"
printf 'document "Rect"\npage\nrect 300 300 1200 600 grey 50\n' >"$work/rect/rect.job"

# A failure's messages go to fd 3, since stderr carries the timings.
exec 3>&2
# run DIR PAGE PROGRAM OUTPUT [WRAPPER...]: makes the page's job in DIR with
# PROGRAM, under WRAPPER when given, and leaves its bytes in OUTPUT.
run() {
  local dir=$1 page=$2 program=$3 output=$4 job
  shift 4
  if [ -n "${printer[$program]:-}" ]; then
    job=$(cd "$dir" && "$@" "$host" play "$page.job" --printer "${printer[$program]}" 2>"$work/err.$BASHPID") ||
      { cat "$work/err.$BASHPID" >&3; exit 1; }
    mv "$job" "$output"
  else
    (cd "$dir" && "$@" gs -q -dNOPAUSE -dBATCH -dSAFER --permit-file-read=image.pgm \
      -sFONTPATH=/usr/share/fonts/truetype/dejavu -r600 -sPAPERSIZE=letter -sDEVICE="$program" \
      -sOutputFile="$output" "$page.ps" 2>"$work/err.$BASHPID") || { cat "$work/err.$BASHPID" >&3; exit 1; }
  fi
  rm -f "$work/err.$BASHPID"
}

# bash's own timing reads the children's CPU time to the microsecond, where
# /usr/bin/time rounds to 10 ms.
TIMEFORMAT='%3U %3S'
for run in $(seq "$runs"); do
  echo "run $run of $runs" >&2
  for page in "${pages[@]}"; do
    for program in "${programs[@]}"; do
      for count in 1 "$(timedPages "$page" "$program")"; do
        { time run "$work/p$count" "$page" "$program" "$work/out"; } 2>"$work/time"
        awk '{ printf "%.3f\n", ($1 + $2) * 1000 }' "$work/time" >>"$work/ms.$page.$count.$program"
        stat -c %s "$work/out" >"$work/bytes.$page.$count.$program"
        rm -f "$work/out"
      done
    done
  done
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# perPage FIRST LONG N: what each of the N - 1 extra pages adds.
perPage() { awk -v a="$2" -v b="$1" -v n="$3" 'BEGIN { printf "%.2f", (a - b) / (n - 1) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

echo
echo "Per extra page of an N-page job (CPU ms: median of $runs runs; bytes: (N pages - 1 page) / (N - 1)):"
printf '%-8s %-10s %5s %10s %12s %14s %13s %13s %14s %14s\n' page program N "CPU ms" bytes "1-page bytes" \
  "ms/pxlmono" "ms/ljet4" "bytes/pxlmono" "bytes/ljet4"
for page in "${pages[@]}"; do
  declare -A ms=() bytes=()
  for program in "${programs[@]}"; do
    n=$(timedPages "$page" "$program")
    ms[$program]=$(perPage "$(median "$work/ms.$page.1.$program")" "$(median "$work/ms.$page.$n.$program")" "$n")
    bytes[$program]=$(( ($(cat "$work/bytes.$page.$n.$program") - $(cat "$work/bytes.$page.1.$program")) / (n - 1) ))
  done
  for program in "${programs[@]}"; do
    printf '%-8s %-10s %5d %10.2f %12d %14d %13s %13s %14s %14s\n' "$page" "$program" \
      "$(timedPages "$page" "$program")" "${ms[$program]}" "${bytes[$program]}" \
      "$(cat "$work/bytes.$page.1.$program")" "$(ratio "${ms[$program]}" "${ms[pxlmono]}")" \
      "$(ratio "${ms[$program]}" "${ms[ljet4]}")" "$(ratio "${bytes[$program]}" "${bytes[pxlmono]}")" \
      "$(ratio "${bytes[$program]}" "${bytes[ljet4]}")"
  done
done

# bandedBytes COUNT PAGE: the bytes of the page's job of COUNT pages on the
# PostScript printer, every page drawn in bands.
bandedBytes() {
  local job
  job=$(cd "$work/p$1" && "$host" play "$2.job" --printer "${printer[postscript]}" --render all 2>"$work/err") ||
    { cat "$work/err" >&3; exit 1; }
  stat -c %s "$job"
  rm -f "$job"
}
echo
echo "The PostScript printer drawing every page in bands (--render all): bytes of each extra page of a $bandedJob-page job, (N pages - 1 page) / (N - 1), and of the 1-page job:"
printf '%-8s %12s %14s\n' page bytes "1-page bytes"
for page in "${pages[@]}"; do
  first=$(bandedBytes 1 "$page")
  long=$(bandedBytes "$bandedJob" "$page")
  printf '%-8s %12d %14d\n' "$page" $(( (long - first) / (bandedJob - 1) )) "$first"
done

if ! command -v valgrind >/dev/null; then
  echo
  echo "valgrind is not installed: no instruction counts."
else
  # count DIR PAGE PROGRAM: the instructions callgrind counts for the job,
  # left in $work/ir.DIR.PAGE.PROGRAM.
  count() {
    run "$work/$1" "$2" "$3" "$work/out.$BASHPID" valgrind --tool=callgrind \
      --callgrind-out-file="$work/callgrind.$BASHPID" --log-file="$work/log.$BASHPID"
    awk '/Collected :/ { print $NF }' "$work/log.$BASHPID" >"$work/ir.$1.$2.$3"
    rm -f "$work/out.$BASHPID" "$work/callgrind.$BASHPID" "$work/log.$BASHPID"
  }
  export -f count run
  export work host
  echo "counting instructions" >&2
  {
    for page in "${pages[@]}"; do
      for program in "${programs[@]}"; do
        printf '%s\n' "p1 $page $program" "p${countedJob[$page]} $page $program"
      done
    done
    for program in pcl5e pclxl postscript; do echo "rect rect $program"; done
  } | xargs -P "$(nproc)" -L 1 bash -c 'declare -A printer=([pcl5e]="Office Laser" [pclxl]="Office Laser XL" [postscript]="Office Laser PS"); count "$@"' count 3>&3

  millions() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1e6 }'; }
  echo
  echo "Instructions (millions, callgrind) of each extra page of an N-page job, (N pages - 1 page) / (N - 1), and of the 1-page job:"
  printf '%-8s %-10s %3s %12s %12s %12s %12s\n' page program N "per page" "1-page job" "/pxlmono" "/ljet4"
  for page in "${pages[@]}"; do
    n=${countedJob[$page]}
    declare -A ir=()
    for program in "${programs[@]}"; do
      ir[$program]=$(perPage "$(cat "$work/ir.p1.$page.$program")" "$(cat "$work/ir.p$n.$page.$program")" "$n")
    done
    for program in "${programs[@]}"; do
      printf '%-8s %-10s %3d %12s %12s %12s %12s\n' "$page" "$program" "$n" "$(millions "${ir[$program]}")" \
        "$(millions "$(cat "$work/ir.p1.$page.$program")")" "$(ratio "${ir[$program]}" "${ir[pxlmono]}")" \
        "$(ratio "${ir[$program]}" "${ir[ljet4]}")"
    done
  done

  echo
  echo "A job of one rectangle (instructions in millions; system calls of the host, strace -f -c):"
  printf '%-10s %12s %12s\n' program instructions "system calls"
  for program in pcl5e pclxl postscript; do
    calls=-
    if command -v strace >/dev/null; then
      run "$work/rect" rect "$program" "$work/out" strace -f -c -o "$work/strace"
      calls=$(awk '$NF == "total" { print $4 }' "$work/strace")
      rm -f "$work/out"
    fi
    printf '%-10s %12s %12s\n' "$program" "$(millions "$(cat "$work/ir.rect.rect.$program")")" "$calls"
  done
fi

echo
echo "Peak memory of the host on the PCL 5e printer (maximum resident set, KB):"
printf '%-8s %10s %10s\n' page "1 page" "$longJob pages"
# peak COUNT PAGE: the host's maximum resident set playing the page's job of
# COUNT pages.
peak() {
  local job
  job=$(cd "$work/p$1" && /usr/bin/time -o "$work/time" -f %M "$host" play "$2.job" --printer "${printer[pcl5e]}" 2>"$work/err") ||
    { cat "$work/err" >&3; exit 1; }
  rm -f "$job"
  cat "$work/time"
}
for page in "${pages[@]}"; do
  first=$(peak 1 "$page")
  long=$(peak "$longJob" "$page")
  printf '%-8s %10d %10d\n' "$page" "$first" "$long"
done
