#!/usr/bin/env bash
# The main job: set up the machine and build every library and program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
echo "Built into $root/build"
