#!/bin/sh
# Contact sheet of one world's rooms, for looking at them: compiles each level of
# levels/world<W>, bakes its room with the game and lays the pictures out with ImageMagick.
#   tools/levelgen/sheet.sh W OUT.png [BUILD_DIR]
set -e
world=$1
out=$2
build=${3:-build}
tmp=$(mktemp -d)
for tmx in levels/world"$world"/lev"$world"-*.tmx; do
  name=$(basename "$tmx" .tmx)
  "$build"/leveltool compile "$tmx" "$build"/assets
  "$build"/crumbtrail --bake-room "$name" --out "$tmp/$name.png"
done
/usr/bin/montage -font DejaVu-Sans -label '%t' -pointsize 28 -geometry 720x480+8+8 -tile 5x2 -background '#333333' -fill white \
  "$tmp"/lev"$world"-*.png "$out"
rm -rf "$tmp"
