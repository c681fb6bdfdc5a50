#!/usr/bin/env bash
# Builds and runs the test suite twice: a normal build, then one under the
# address, undefined-behaviour and leak sanitizers. Warnings fail the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

"$root/scripts/build.sh" build -DPD_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

"$root/scripts/build.sh" build-san -DPD_WERROR=ON -DPD_SANITIZE=ON
ctest --test-dir "$root/build-san" --output-on-failure -j "$jobs"
