#!/usr/bin/env bash
# The main job: set up the machine, build the graphics library, the printer
# model, the host and the page benchmark's generator (the tests and the other
# benchmarks are the test command's), install
# the printer and play the sample job through the graphics library, as
# commands and again drawn in bands; prints where each job's PJL-framed
# PCL 5e file went.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
BUILD_TARGETS="pdgr5 pcl5e_model host write_pages" "$root/scripts/build.sh" build
echo "Built into $root/build"
"$root/build/host/host" install
job_file=$("$root/build/host/host" play "$root/host/jobs/sample.job")
echo "The sample job's PCL 5e file: $job_file"
banded_file=$("$root/build/host/host" play "$root/host/jobs/sample.job" --render all)
echo "The sample job's PCL 5e file drawn in bands: $banded_file"
