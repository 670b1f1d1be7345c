#!/usr/bin/env bash
# The game's command line as a player or a level designer uses it: exit statuses and outputs.
set -u
game="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy CRUMBTRAIL_PREF_DIR="$out/prefs"
fail=0
expect() {  # expect STATUS DESCRIPTION -- COMMAND...
    local want=$1 what=$2; shift 3
    "$@" >"$out/stdout" 2>"$out/stderr"
    local got=$?
    if [[ $got -ne $want ]]; then
        echo "FAIL: $what: exit $got, wanted $want"; cat "$out/stderr"; fail=1
    fi
}

expect 0 "help" -- "$game" --help
grep -q -- "--level W-L" "$out/stdout" || { echo "FAIL: help lists --level"; fail=1; }
expect 2 "unknown option" -- "$game" --bogus
[[ $(wc -l <"$out/stderr") -eq 1 ]] && grep -q -- "--bogus" "$out/stderr" || { echo "FAIL: one line naming --bogus"; fail=1; }
expect 2 "bad level" -- "$game" --level 0-0
expect 2 "bad frames" -- "$game" --frames x
expect 2 "missing data dir" -- "$game" --data "$out/nowhere"
expect 0 "list pictures" -- "$game" --list-pictures
[[ $(wc -l <"$out/stdout") -eq 104 ]] || { echo "FAIL: 104 picture rows"; fail=1; }
expect 0 "headless frames and screenshot" -- "$game" --headless --frames 3 --screenshot "$out/shot.png"
[[ -s "$out/shot.png" ]] || { echo "FAIL: screenshot written"; fail=1; }
expect 0 "strict assets with every file present" -- "$game" --headless --frames 2 --strict-assets
expect 3 "strict assets with the splash pictures missing" -- "$game" --headless --frames 2 --strict-assets --data "$out"
grep -q "vxlogo.png" "$out/stderr" || { echo "FAIL: the missing logo is listed"; fail=1; }
expect 0 "bake a room" -- "$game" --bake-room lev1-0 --out "$out/room.png"
[[ -s "$out/room.png" ]] || { echo "FAIL: baked room written"; fail=1; }
expect 1 "bake a missing room" -- "$game" --bake-room lev12-0 --out "$out/none.png"
expect 0 "start in a level" -- "$game" --headless --level 1-0 --frames 3
expect 2 "solve without --out" -- "$game" --solve 1-1
expect 0 "solve a level" -- "$game" --solve 1-1 --out "$out/lev1-1.solution"
grep -q "frames, .* s left, closest cat" "$out/stdout" || { echo "FAIL: the solver prints its figures"; fail=1; }
expect 0 "replay the solution found" -- "$game" --headless --level 1-1 --replay "$out/lev1-1.solution" --result "$out/solved.json"
grep -q '"won": true, "stars": 3' "$out/solved.json" || { echo "FAIL: the solution found wins with 3 stars"; fail=1; }
# A long search ends at once on SIGTERM, as any batch job must.
"$game" --solve 11-9 --out "$out/long.solution" >/dev/null 2>&1 &
solver=$!
sleep 1
kill -TERM "$solver"
for _ in $(seq 50); do kill -0 "$solver" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$solver" 2>/dev/null; then
    echo "FAIL: the solver ignores SIGTERM"; kill -KILL "$solver"; fail=1
fi
wait "$solver" 2>/dev/null
# The fairness check prints its figures and says by its status whether the run is fair.
"$game" --fairness 1-1 --replay "$out/lev1-1.solution" >"$out/stdout" 2>"$out/stderr"
status=$?
[[ $status -le 1 ]] && grep -q "late strokes .*, reaction .*, off points .*; greedy stroke" "$out/stdout" ||
    { echo "FAIL: the fairness check prints its figures (exit $status)"; cat "$out/stdout" "$out/stderr"; fail=1; }
expect 2 "fairness of a missing run" -- "$game" --fairness 1-1 --replay "$out/none.solution"
grep -q "none.solution" "$out/stderr" || { echo "FAIL: the missing run is named"; fail=1; }
printf '0 tap button hint\n5 down 1 2\n6 wobble 3 4\n' >"$out/bad.replay"
expect 2 "malformed replay line" -- "$game" --headless --level 1-0 --replay "$out/bad.replay"
grep -qx "$out/bad.replay:3: unknown event 'wobble'" "$out/stderr" || { echo "FAIL: FILE:LINE: reason"; fail=1; }
expect 2 "missing replay file" -- "$game" --headless --replay "$out/none.replay"
printf '3 key back\n10 end\n' >"$out/short.replay"
expect 0 "replay to its end with the result on stdout" -- "$game" --headless --level 2-0 --replay "$out/short.replay" --result -
grep -q '"frames": 10,' "$out/stdout" && grep -q '"name": "GameScene", "level": "lev2-0"' "$out/stdout" ||
    { echo "FAIL: result JSON on stdout"; cat "$out/stdout"; fail=1; }
# Key traces go to the log file, not to stderr: a normal run prints only where its data is.
grep -qv "^crumbtrail: data from " "$out/stderr" && { echo "FAIL: stderr stays quiet"; cat "$out/stderr"; fail=1; }
expect 0 "a solution replayed from the command line wins" -- "$game" --headless --level 1-0 \
    --replay "$(dirname "$0")/../levels/world1/lev1-0.solution" --result "$out/result.json"
grep -q '"won": true, "stars": 3' "$out/result.json" || { echo "FAIL: the solution wins"; fail=1; }
expect 0 "scenes of a run from launch are in its result" -- "$game" --headless --frames 400 --result "$out/launch.json"
grep -q '"name": "LogoScene"' "$out/launch.json" && grep -q '"name": "MenuScene"' "$out/launch.json" ||
    { echo "FAIL: the splash and the menu are logged"; cat "$out/launch.json"; fail=1; }
expect 0 "every N-th frame saved" -- "$game" --headless --level 2-0 --frames 5 --screenshot-every 2 "$out"
[[ -s "$out/frame-000004.png" && ! -e "$out/frame-000003.png" ]] || { echo "FAIL: frames 0, 2, 4 saved"; fail=1; }
expect 0 "the frames' folder is made" -- "$game" --headless --level 2-0 --frames 3 --screenshot-every 2 "$out/new/frames"
[[ -s "$out/new/frames/frame-000002.png" ]] || { echo "FAIL: frames saved in the new folder"; fail=1; }
expect 2 "a frames' folder that cannot be made" -- "$game" --headless --frames 3 --screenshot-every 1 "$out/shot.png/frames"
[[ $(wc -l <"$out/stderr") -eq 1 ]] && grep -q "shot.png/frames" "$out/stderr" || { echo "FAIL: one line naming the folder"; cat "$out/stderr"; fail=1; }

if [[ $fail -eq 0 ]]; then echo "command line: all checks passed"; fi
exit $fail
