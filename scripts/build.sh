#!/usr/bin/env bash
# Configures and builds one build tree: build.sh DIR [cmake options...]
# BUILD_TARGETS, when set, limits the build to those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
# A fresh clone in another folder reuses the cache: paths are taken relative
# to the root, and the working directory is left out of the hash (it only
# names the folder in the debug information). The paths programs need at run
# time stay out of the compile commands (pd_build_paths in CMakeLists.txt).
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/$dir" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
