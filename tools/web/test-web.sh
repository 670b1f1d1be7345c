#!/usr/bin/env bash
# make test-web: the web page (make web) in headless Chromium, served from this machine,
# against the desktop build's headless runs of the same moments:
#   1. two levels' solutions give the same result JSON, byte for byte;
#   2. the splash, the menu and a level look the same as the desktop's frames;
#   3. a win is kept over a reload (the stored progress as the desktop stores it, and the
#      level grid's stars);
#   4. fast play at the page's own pace: a solution with the fast button tapped after each
#      stroke ends as on the desktop, with fewer frames drawn than stepped.
#
#   tools/web/test-web.sh WEB NATIVE
set -euo pipefail
cd "$(dirname "$0")/../.."
WEB=$(realpath -m "${1:-build-web}")
NATIVE=$(realpath -m "${2:-build}")
started=$SECONDS

bash tools/web/install-deps.sh test
[[ -x "$NATIVE/crumbtrail" && -f "$WEB/crumbtrail.wasm" ]] || {
  echo "test-web: needs $NATIVE/crumbtrail and $WEB/crumbtrail.wasm (make web)" >&2
  exit 1
}
# The browser: CHROMIUM, or chromium on PATH.
browser=${CHROMIUM:-$(command -v chromium || true)}
[[ -n "$browser" ]] || {
  echo "test-web: no chromium on PATH (set CHROMIUM to a Chromium binary)" >&2
  exit 1
}
node_dir="$WEB/node"
if [[ ! -d "$node_dir/node_modules/playwright-core" ]]; then
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --no-audit --no-fund --silent playwright-core@1)
fi

work="$WEB/test"
rm -rf "$work" && mkdir -p "$work/native" "$work/web" "$WEB/replays"
cp levels/world1/lev1-0.solution levels/world5/lev5-0.solution "$WEB/replays/"
# Nothing but the seeded, frame-clocked run of a replay: the frames of the same moment.
printf '# no input: a repeatable run to compare frames\n' >"$WEB/replays/empty.replay"
# Fast play three frames after each stroke's lift (the mouse walks then); in frame order.
awk '!/^#/ { print; if ($2 == "up") print $1 + 3, "tap button fast" }' levels/world1/lev1-0.solution |
  sort -s -n -k1,1 >"$WEB/replays/lev1-0-fast.replay"
# Play, then the tutorial world: its level grid.
printf '233 tap button play\n243 tap button tutorial\n' >"$WEB/replays/to-grid.replay"
cat >"$work/native/cases.json" <<'EOF'
{
  "replays": [
    {"name": "lev1-0", "level": "1-0", "file": "lev1-0.solution"},
    {"name": "lev5-0", "level": "5-0", "file": "lev5-0.solution"}
  ],
  "frames": [
    {"name": "splash", "frames": 60},
    {"name": "menu", "frames": 232},
    {"name": "level", "level": "5-0", "frames": 150}
  ],
  "grid": {"name": "grid-after-win", "file": "to-grid.replay", "frames": 300},
  "fastPlay": {"name": "lev1-0-fast", "level": "1-0", "file": "lev1-0-fast.replay"}
}
EOF

# The desktop's runs of the same moments, headless, each with a fresh progress folder.
game=("$NATIVE/crumbtrail" --headless)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
native() { CRUMBTRAIL_PREF_DIR="$work/native/prefs-$1" "${game[@]}" "${@:2}" 2>>"$work/native/log.txt"; }
native lev1-0 --level 1-0 --replay "$WEB/replays/lev1-0.solution" --result "$work/native/lev1-0.json"
cp "$work/native/prefs-lev1-0/settings.txt" "$work/native/settings-after-win.txt"
native lev1-0 --replay "$WEB/replays/to-grid.replay" --frames 300 --screenshot "$work/native/grid-after-win.png"
native lev1-0-fast --level 1-0 --replay "$WEB/replays/lev1-0-fast.replay" --result "$work/native/lev1-0-fast.json"
native lev5-0 --level 5-0 --replay "$WEB/replays/lev5-0.solution" --result "$work/native/lev5-0.json"
native splash --frames 60 --screenshot "$work/native/splash.png"
native menu --frames 232 --screenshot "$work/native/menu.png"
native level --level 5-0 --frames 150 --screenshot "$work/native/level.png"

# The page from a local server on a free port.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$WEB" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/crumbtrail.html" && break
  sleep 0.1
done

status=0
NODE_PATH="$node_dir/node_modules" node tools/web/test-web.js "http://127.0.0.1:$port" "$work/native" \
  "$work/web" "$browser" || status=1

echo "test-web: $((SECONDS - started)) s; the download: $(du -cb "$WEB"/crumbtrail.{html,js,wasm,data} | tail -1 | cut -f1) bytes"
exit $status
