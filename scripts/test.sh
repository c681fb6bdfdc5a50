#!/usr/bin/env bash
# Builds and runs the test suite twice: a normal build, then one under the
# address, undefined-behaviour and leak sanitizers. Warnings fail the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

# Tests want line numbers and quick builds more than speed of the code.
flags=(-DPD_WERROR=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1")

# The benchmarks are built with the tests, so that they keep compiling.
"$root/scripts/build.sh" build-test "${flags[@]}" -DPD_BENCH=ON
ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs"

"$root/scripts/build.sh" build-san "${flags[@]}" -DPD_SANITIZE=ON
ctest --test-dir "$root/build-san" --output-on-failure -j "$jobs"
