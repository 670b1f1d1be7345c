#!/usr/bin/env bash
# make web: the game as a web page in OUT (crumbtrail.html, .js, .wasm and .data), built with
# Debian's Emscripten over libraries built from Debian's sources (tools/web/build-libs.sh).
# The data is the desktop build's (NATIVE/assets), less what a page never reads.
#
#   tools/web/build.sh OUT NATIVE JOBS
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT=$(realpath -m "${1:-build-web}")
NATIVE=$(realpath -m "${2:-build}")
JOBS=${3:-4}

bash tools/web/install-deps.sh build
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

bash tools/web/build-libs.sh "$OUT" "$JOBS"

# The data: every file the game reads. The fonts' licences go beside the page, not into the
# download; the window icon is the desktop's.
[[ -d "$NATIVE/assets" ]] || {
  echo "web: $NATIVE/assets is missing (make build first)" >&2
  exit 1
}
mkdir -p "$OUT/data" "$OUT/licenses"
rsync -a --delete --exclude '*.LICENSE' --exclude 'icon.png' "$NATIVE/assets/" "$OUT/data/"
rsync -a --include '*.LICENSE' --exclude '*' "$NATIVE/assets/" "$OUT/licenses/"

emcmake cmake -S . -B "$OUT/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCRUMBTRAIL_WEB_SYSROOT="$OUT/sysroot" -DCRUMBTRAIL_WEB_DATA="$OUT/data" -DCRUMBTRAIL_WEB_OUT="$OUT" \
  -DCRUMBTRAIL_WEB_PICTURE_TABLE="$NATIVE/art/rooms/PictureTable.cpp" \
  >"$OUT/game-configure.log" 2>&1 || {
  cat "$OUT/game-configure.log" >&2
  exit 1
}
cmake --build "$OUT/game" -j "$JOBS"
echo "web: the page is $OUT/crumbtrail.html; serve it with: cd $OUT && python3 -m http.server 8000"
