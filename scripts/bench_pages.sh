#!/usr/bin/env bash
# Compares the driver's cost per page with Ghostscript turning the same
# drawing into PCL XL (pxlmono) and PCL 5e (ljet4) at 600 dpi on Letter: the
# CPU time (user + system) of the whole process and the bytes of each extra
# page over a longer job, medians of five runs interleaved; then the peak
# memory of a long job against a 1-page one. Needs ./scripts/run.sh to have
# built build/ (BUILD_DIR names another build tree).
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
programs=(host pxlmono ljet4)
# Pages of the job whose extra pages are timed, long enough that the pages,
# not the start-up's noise, make up most of the time measured: the host and
# pxlmono spend a few milliseconds or less on a text or vector page, ljet4
# tens of milliseconds on every page, which 20 pages measure well.
declare -A timedJob=([text]=200 [vectors]=200 [image]=20)
# timedPages PAGE PROGRAM: the pages of PROGRAM's timed job of PAGE.
timedPages() {
  if [ "$2" = ljet4 ] && [ "${timedJob[$1]}" -gt 20 ]; then echo 20; else echo "${timedJob[$1]}"; fi
}
longJob=500  # pages of the job whose peak memory is set against one page's

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PD_ROOT=$work/root
"$host" install >/dev/null
for count in 1 20 $(printf '%s\n' "${timedJob[@]}" | sort -un | grep -vx 20) "$longJob"; do
  mkdir "$work/p$count"
  "$generator" "$work/p$count" "$count"
done

# A failure's messages go to fd 3, since stderr carries the timings.
exec 3>&2
# play DIR PAGE PROGRAM OUTPUT: makes the page's job in DIR with PROGRAM and
# leaves its bytes in OUTPUT.
play() {
  local dir=$1 page=$2 program=$3 output=$4 job
  if [ "$program" = host ]; then
    job=$(cd "$dir" && "$host" play "$page.job" 2>"$work/err") || { cat "$work/err" >&3; exit 1; }
    mv "$job" "$output"
  else
    (cd "$dir" && gs -q -dNOPAUSE -dBATCH -dSAFER --permit-file-read=image.pgm \
      -sFONTPATH=/usr/share/fonts/truetype/dejavu -r600 -sPAPERSIZE=letter -sDEVICE="$program" \
      -sOutputFile="$output" "$page.ps" 2>"$work/err") || { cat "$work/err" >&3; exit 1; }
  fi
}

# bash's own timing reads the children's CPU time to the microsecond, where
# /usr/bin/time rounds to 10 ms.
TIMEFORMAT='%3U %3S'
for run in $(seq "$runs"); do
  echo "run $run of $runs" >&2
  for page in "${pages[@]}"; do
    for program in "${programs[@]}"; do
      for count in 1 "$(timedPages "$page" "$program")"; do
        { time play "$work/p$count" "$page" "$program" "$work/out"; } 2>"$work/time"
        awk '{ printf "%.3f\n", ($1 + $2) * 1000 }' "$work/time" >>"$work/ms.$page.$count.$program"
        stat -c %s "$work/out" >"$work/bytes.$page.$count.$program"
        rm -f "$work/out"
      done
    done
  done
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo
echo "Per extra page of an N-page job (CPU ms: median of $runs runs; bytes: (N pages - 1 page) / (N - 1)):"
printf '%-8s %-8s %5s %10s %12s %14s %13s %13s %14s %14s\n' page program N "CPU ms" bytes "1-page bytes" \
  "ms/pxlmono" "ms/ljet4" "bytes/pxlmono" "bytes/ljet4"
for page in "${pages[@]}"; do
  declare -A ms=() bytes=()
  for program in "${programs[@]}"; do
    n=$(timedPages "$page" "$program")
    ms[$program]=$(awk -v a="$(median "$work/ms.$page.$n.$program")" -v b="$(median "$work/ms.$page.1.$program")" \
      -v n="$n" 'BEGIN { printf "%.2f", (a - b) / (n - 1) }')
    bytes[$program]=$(( ($(cat "$work/bytes.$page.$n.$program") - $(cat "$work/bytes.$page.1.$program")) / (n - 1) ))
  done
  for program in "${programs[@]}"; do
    n=$(timedPages "$page" "$program")
    awk -v page="$page" -v program="$program" -v n="$n" -v ms="${ms[$program]}" -v bytes="${bytes[$program]}" \
      -v first="$(cat "$work/bytes.$page.1.$program")" \
      -v msXl="${ms[pxlmono]}" -v ms5="${ms[ljet4]}" -v bytesXl="${bytes[pxlmono]}" -v bytes5="${bytes[ljet4]}" '
      function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
      BEGIN {
        printf "%-8s %-8s %5d %10.2f %12d %14d %13s %13s %14s %14s\n", page, program, n, ms, bytes, first,
          ratio(ms, msXl), ratio(ms, ms5), ratio(bytes, bytesXl), ratio(bytes, bytes5)
      }'
  done
done

echo
echo "Peak memory of the host (maximum resident set, KB):"
printf '%-8s %10s %10s\n' page "1 page" "$longJob pages"
# peak COUNT PAGE: the host's maximum resident set playing the page's job of
# COUNT pages.
peak() {
  local job
  job=$(cd "$work/p$1" && /usr/bin/time -o "$work/time" -f %M "$host" play "$2.job" 2>"$work/err") ||
    { cat "$work/err" >&3; exit 1; }
  rm -f "$job"
  cat "$work/time"
}
for page in "${pages[@]}"; do
  first=$(peak 1 "$page")
  long=$(peak "$longJob" "$page")
  printf '%-8s %10d %10d\n' "$page" "$first" "$long"
done
