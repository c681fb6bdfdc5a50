#!/usr/bin/env bash
# Builds the README's main job, then builds and runs the test suite under the
# address, undefined-behaviour and leak sanitizers, the few tests too slow
# for them in the README's own build; the tests that start threads run a
# second time under the thread sanitizer. Warnings fail every build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# Each step's start, in seconds since the run began, so that a slow run
# shows where its time went.
phase() { echo "== ${SECONDS}s: $*"; }
phase "set-up and checks"
"$root/scripts/setup.sh"
"$root/scripts/check_includes.sh"
"$root/scripts/check_setting_ids.sh"

# The README's main build first, at its own optimisation: warnings fail it,
# and its kernel-mode library, the one users run, computes no fraction with
# the processor outside the allowlist.
phase "the README's build"
"$root/scripts/build_main.sh" -DPD_WERROR=ON
"$root/scripts/check_kernel_float.sh" "$root/build/modules/pdgr6/pdgr6.so"

# Tests want line numbers and quick builds more than speed of the code: the
# test programs' own sources are not optimised at all, and carry no line
# tables (a fifth of their compile): a failed expectation names its own file
# and line, a sanitizer's report names their functions and the libraries'
# lines.
flags=(-DPD_WERROR=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DPD_TEST_PROGRAM_OPTIONS=-O0;-g0")

# The table of shipped jobs and layouts plays every job on the three
# printers in four renderings, and the band tests render scaled pages of
# every printer at 300 dpi: under the sanitizers they took most of the run's
# time while the host's other tests play the same paths. The table of text
# jobs, which lays some twenty sheets at 600 dpi over the engine's drawing
# pixel by pixel, the table of output digests (each job in a host process of
# its own) and the manual-duplex and two-process spooling plays are left out
# of the sanitizers' run for the same reason, as is the README's walk
# through its own commands. They run in the README's tree instead, with the
# check of the kernel-mode library's fractions that only an uninstrumented
# build defines and the refuse at a short descriptor limit, which the address
# sanitizer's own files would upset; every other test runs under the
# sanitizers alone, so that no tree is built twice at the same
# instrumentation.
uninstrumented="HostBandJobs|HostTextPlacement|HostMarkTable|HostOutputDigests|HostSpoolProcesses.(ManualDuplexPrints|TwoProcessesSpooling|AJobShortOfDescriptorsFailsAsSuchNeverAsAFullDisk|AReversedJobWithDriverCopiesPrintsWholeOrFailsAsShortOfDescriptors)|readme_in_order_test|kernel_float_check"
phase "the host's tests' build in the README's tree"
BUILD_TARGETS=host_tests "$root/scripts/build.sh" build -DPD_WERROR=ON
phase "the tests left out under the sanitizers"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" -R "$uninstrumented"

# The benchmarks are built with the tests, so that they keep compiling.
phase "the sanitizers' build"
"$root/scripts/build.sh" build-san "${flags[@]}" -DPD_SANITIZE=ON -DPD_BENCH=ON
phase "the tests under the sanitizers"
ctest --test-dir "$root/build-san" --output-on-failure -j "$jobs" -E "$uninstrumented"

# The tests that start threads (stamps, locks, the kernel heap, the
# user-interface library's watchdog) run once more under the thread
# sanitizer: their programs, labelled "threaded", built from their threaded
# test files alone (pd_threaded_tests in tests/CMakeLists.txt).
phase "the thread sanitizer's build"
BUILD_TARGETS=threaded_tests "$root/scripts/build.sh" build-tsan "${flags[@]}" -DPD_SANITIZE_THREAD=ON
phase "the threaded tests under the thread sanitizer"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$root/build-tsan" -L threaded --output-on-failure -j "$jobs"
phase "done"
