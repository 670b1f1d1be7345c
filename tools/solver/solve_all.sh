#!/bin/bash
# Finds a solution for every level (or the levels named, as W-L) with the game's solver, in
# parallel, and writes levels/world<W>/lev<W>-<L>.solution. Run from the repository root
# after a build:  tools/solver/solve_all.sh [-j N] [W-L ...]
set -u
jobs=6
if [ "${1:-}" = "-j" ]; then jobs=$2; shift 2; fi
game=${CRUMBTRAIL:-build/crumbtrail}
if [ $# -eq 0 ]; then
    set -- $(for tmx in levels/world*/lev*-*.tmx; do basename "$tmx" .tmx | sed 's/^lev//'; done | sort -t- -k1,1n -k2,2n)
fi
printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c '
    id={}; w=${id%-*}
    if out=$("$0" --solve "$id" --out "levels/world$w/lev$id.solution" 2>&1); then
        echo "$out" | grep "^level"
    else
        echo "$out" | grep "crumbtrail: level" || echo "level $id: FAILED"
    fi' "$game"
