#!/usr/bin/env bash
# Finding the commit a change started from, in clones planted for each case:
# a branch off main, HEAD on main, a clone whose main branch is gone, a tree
# made with git init on another branch. The comparison of outputs starts
# from it, so that it works in every clone. start_commit_test.sh SCRIPT
set -euo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1

# commit TREE MESSAGE: a commit in TREE; prints its id.
commit() {
    git -C "$1" commit -q --allow-empty -m "$2"
    git -C "$1" rev-parse HEAD
}

# expect TREE WANTED CASE: the script, copied into TREE, prints WANTED.
expect() {
    local answer
    mkdir -p "$1/scripts"
    cp "$script" "$1/scripts/"
    if ! answer=$("$1/scripts/start_commit.sh" 2>&1) || [ "$answer" != "$2" ]; then
        echo "FAIL: $3: wanted $2, got: $answer" >&2
        exit 1
    fi
}

git init -q -b main "$scratch/origin"
commit "$scratch/origin" first > /dev/null
started=$(commit "$scratch/origin" second)
git -C "$scratch/origin" checkout -q -b work
commit "$scratch/origin" change > /dev/null
expect "$scratch/origin" "$started" "a branch off main"

git -C "$scratch/origin" checkout -q main
git -C "$scratch/origin" merge -q --no-ff -m merge work
expect "$scratch/origin" "$started" "HEAD on main after a merge"

git clone -q "$scratch/origin" "$scratch/clone"
git -C "$scratch/clone" checkout -q -b feature
git -C "$scratch/clone" branch -q -D main
mainTip=$(git -C "$scratch/clone" rev-parse origin/main)
commit "$scratch/clone" "a change" > /dev/null
expect "$scratch/clone" "$mainTip" "a clone without main"

git init -q -b trunk "$scratch/alone"
first=$(commit "$scratch/alone" first)
commit "$scratch/alone" second > /dev/null
expect "$scratch/alone" "$first" "a tree made on another branch"
echo "start commit: found on a branch, on main, in a clone without main and in a tree of its own"
