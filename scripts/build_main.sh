#!/usr/bin/env bash
# Builds the README's main job into build/, at the build type's own
# optimisation: the graphics libraries, the printer model's data files, the
# host (which brings the user-interface libraries) and the page benchmark's
# generator. build_main.sh [cmake options...]: the test command adds
# -DPD_WERROR=ON, so that the first build a newcomer sees stays free of
# warnings; g++ warns at -O2 about code that the tests' -O1 build passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_TARGETS="pdgr5 pdgr6 pcl5e_model host write_pages" "$root/scripts/build.sh" build "$@"
