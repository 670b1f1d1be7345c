#!/usr/bin/env bash
# Kills the game's progress store with SIGKILL at random moments while it saves, ROUNDS
# times, and after every round checks that the file parses and holds the old or the new
# score (never a torn or lost one), and that no temporary file outlives the next start.
#   kill_test.sh ROUNDS BUILD
set -uo pipefail
rounds=${1:-1000}
build=${2:-build}
saver=$build/progress_saver
[[ -x $saver ]] || { echo "kill test: $saver is not built" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export CRUMBTRAIL_PREF_DIR=$dir/
RANDOM=${KILL_TEST_SEED:-1}

confirmed=0
failures=0
killed_in_save=0
for ((round = 1; round <= rounds; round++)); do
  "$saver" save $((confirmed + 1)) >"$dir/out" 2>/dev/null &
  pid=$!
  # 0 to 40 ms: early kills land in start-up, later ones in the middle of saves.
  sleep "0.0$(printf '%02d' $((RANDOM % 40)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  last=$(tail -n 1 "$dir/out" 2>/dev/null)
  [[ $last =~ ^[0-9]+$ ]] || last=$confirmed
  [[ -e $dir/settings.txt.tmp ]] && killed_in_save=$((killed_in_save + 1))
  if ! result=$("$saver" check "$last"); then
    failures=$((failures + 1))
    echo "kill test: round $round: $result" >&2
    cp "$dir/settings.txt" "$dir/../kill-test-failure-$round.txt" 2>/dev/null
    rm -f "$dir"/settings.txt*
    confirmed=0
    continue
  fi
  if [[ -e $dir/settings.txt.tmp ]]; then
    failures=$((failures + 1))
    echo "kill test: round $round: the temporary file survived a start" >&2
  fi
  confirmed=$result
done
echo "kill test: $rounds rounds, $failures failures, $killed_in_save kills left a temporary file, last score $confirmed"
echo "$((rounds - failures)) passed, $failures failed"
((failures == 0))
