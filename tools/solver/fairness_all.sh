#!/bin/bash
# Checks every level's shipped solution (or the levels named, as W-L) for a person's timing
# with the game's fairness check, in parallel, and prints one line per level in level order.
# Run from the repository root after a build:  tools/solver/fairness_all.sh [-j N] [W-L ...]
set -u
jobs=6
if [ "${1:-}" = "-j" ]; then jobs=$2; shift 2; fi
game=${CRUMBTRAIL:-build/crumbtrail}
if [ $# -eq 0 ]; then
    set -- $(for tmx in levels/world*/lev*-*.tmx; do basename "$tmx" .tmx | sed 's/^lev//'; done | sort -t- -k1,1n -k2,2n)
fi
printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c '
    out=$("$0" --fairness {} 2>&1)
    echo "$out" | grep "^level" || { echo "level {}: FAILED"; echo "$out" | grep "crumbtrail:" | tail -1; }' "$game" |
    sort -t' ' -k2,2V
