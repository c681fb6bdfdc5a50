#!/usr/bin/env bash
# The README's commands as a new user runs them, in the README's order, in a
# fresh copy of the checkout whose build/ is this build tree: the main job's
# plays (./scripts/run.sh once it has built), then every command block up to
# the benchmarks, then the engine's drawing of the sample job. Each command
# must succeed, the examples must print what the README says they print, and
# what they write must land in the ignored out/ (and the state directory
# .pdroot/): the copy is a git work tree, clean before and after.
#   readme_in_order_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
work=$(mktemp -d)
# A font DIMM the README registers goes beside the user-interface library:
# what the run adds there is taken away again.
ui_dir=$build/modules/pdui5
before=$(ls -A "$ui_dir")
cleanup() {
    ls -A "$ui_dir" | while IFS= read -r entry; do
        grep -qxF -- "$entry" <<<"$before" || rm -rf "${ui_dir:?}/$entry"
    done
    rm -rf "$work"
}
trap cleanup EXIT
clone=$work/clone
mkdir -p "$clone/tests/data"
cp -r "$source/README.md" "$source/.gitignore" "$source/host" "$source/scripts" "$clone/"
cp -r "$source/tests/data/ui" "$clone/tests/data/"
ln -s "$build" "$clone/build"
unset PD_ROOT PD_DMC_FILE
git -C "$clone" init -q
git -C "$clone" add -A
git -C "$clone" -c user.name=readme -c user.email=readme@localhost commit -qm "the README's checkout"

# The indented lines of the README from its commands to its benchmarks and
# of its engine drawing, with the build of ./scripts/run.sh already done and
# the test command left out.
awk '/^## Commands/ || /^Draw a job.s pages/ { on = 1 } /^Benchmarks/ || /^Play a job on the installed printer/ { on = 0 }
     on && /^    [^ ]/ { sub(/^    /, ""); print }' \
    "$clone/README.md" |
    sed -e 's|^\./scripts/run\.sh$|./scripts/play_jobs.sh|' -e '/^\.\/scripts\/test\.sh$/d' >"$work/readme.sh"
grep -q '^./scripts/play_jobs.sh$' "$work/readme.sh" || { echo "the README has no ./scripts/run.sh"; exit 1; }

cd "$clone"
if ! bash -euo pipefail "$work/readme.sh" >"$work/output.txt" 2>&1; then
    cat "$work/output.txt"
    echo "a README command failed"
    exit 1
fi

failed=0
expect() {
    if ! grep -qF -- "$1" "$work/output.txt"; then
        echo "the README's commands did not print: $1"
        failed=1
    fi
}
# The PCL XL printer on either graphics library prints the same job.
expect "same"
# Two-sided by hand at Best Quality, after the main job's manual-duplex job
# and allow-manual-duplex.sheet, on the printer the sample agent file gave a
# duplex unit; then the Custom quality with Saverix.
expect "@PJL SET MANUALDUPLEX=ON"
expect "@PJL SET BINDING=SHORTEDGE"
expect "@PJL SET RESOLUTION=1200"
expect "@PJL SET SAVERIX=ON"

# Everything the commands wrote lies in out/ or the state directory, which
# git ignores: the work tree is as clean as before.
if [ -n "$(git -C "$clone" status --porcelain)" ]; then
    echo "the README's commands left the work tree unclean:"
    git -C "$clone" status --porcelain
    failed=1
fi
for ignored in out .pdroot; do
    [ -d "$clone/$ignored" ] || continue
    git -C "$clone" check-ignore -q "$ignored" || { echo "$ignored/ is not ignored"; failed=1; }
done
[ -d "$clone/out/pages" ] || { echo "the engine's drawing of the sample job is not in out/pages"; failed=1; }
if [ "$failed" -ne 0 ]; then
    cat "$work/output.txt"
    exit 1
fi
