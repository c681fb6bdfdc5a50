#!/usr/bin/env bash
# The main job: set up the machine, build the graphics libraries, the printer
# model, the host and the page benchmark's generator (the tests and the other
# benchmarks are the test command's), then install the three printers and
# play the main job's jobs on them (scripts/play_jobs.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build_main.sh"
echo "Built into $root/build"
exec "$root/scripts/play_jobs.sh"
