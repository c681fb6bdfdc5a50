#!/usr/bin/env bash
# Prints the commit the change in this clone started from: the merge-base of
# HEAD and the main line, or HEAD's first parent when HEAD is on the main
# line, as it is after a merge. The main line is the branch main, else the
# remote's default branch (origin/HEAD), else origin/main; a clone that has
# none of them (one branch cloned under another name, a tree made with
# git init) takes HEAD's first parent as well.
#   start_commit.sh
set -euo pipefail
cd "$(dirname "$0")/.."
head=$(git rev-parse --verify HEAD^{commit})
for line in main refs/remotes/origin/HEAD origin/main; do
    if git rev-parse -q --verify "$line^{commit}" > /dev/null; then
        if base=$(git merge-base HEAD "$line") && [ "$base" != "$head" ]; then
            echo "$base"
            exit 0
        fi
        break
    fi
done
git rev-parse --verify "$head~^{commit}"
