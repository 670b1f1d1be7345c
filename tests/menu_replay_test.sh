#!/usr/bin/env bash
# The way from launch into a level and back, replayed through the game's own command line:
# the menu buttons tapped by name, the tutorial's first level won with three stars, and the
# run ending in the main menu.
set -u
game="$1"
menu="$2"      # the taps from launch into the level
solution="$3"  # the level's winning run, frames counted from the level's first frame
level_start=392
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy CRUMBTRAIL_PREF_DIR="$out/prefs"
# The menu's taps, then the level's run moved to the level's first frame; its end line is
# replaced by one late enough for the level's own way back to the menu.
{
    cat "$menu"
    awk -v start=$level_start '/^[0-9]+ / { if ($2 == "end") { last = $1; next } $1 = $1 + start; print }
        END { print last + start + 900, "end" }' "$solution"
} >"$out/run.replay"
"$game" --headless --replay "$out/run.replay" --result "$out/result.json" 2>"$out/log" || {
    echo "FAIL: the replay run failed"; tail -20 "$out/log"; exit 1; }
python3 - "$out/result.json" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))
problems = []
if run["scene"] != "MenuScene":
    problems.append("the run ends in %s, not the menu" % run["scene"])
levels = run["levels"]
if not levels or levels[0]["level"] != "lev1-0" or not levels[0]["won"] or levels[0]["stars"] != 3:
    problems.append("level 1-0 not won with three stars: %s" % levels)
taps = [e for e in run["events"] if e.get("type") == "tap"]
if not all(e.get("taken") for e in taps):
    problems.append("a tap missed its button: %s" % taps)
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
