#!/usr/bin/env bash
# The game installed as a desktop application: the install puts the binary, its data, the
# launcher, the description and the icons in place; the launcher and the description pass
# their validators; the installed game finds its data beside itself and runs.
set -u
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy CRUMBTRAIL_PREF_DIR="$prefix/prefs"
fail=0
id=org.crumbtrail.Crumbtrail

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { echo "FAIL: install"; cat "$prefix/install.log"; exit 1; }
desktop-file-validate "$prefix/share/applications/$id.desktop" || { echo "FAIL: launcher"; fail=1; }
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || { echo "FAIL: description"; fail=1; }
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop" || { echo "FAIL: launcher names the icon"; fail=1; }
for size in 16 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [[ -s "$icon" ]] || { echo "FAIL: icon $size missing"; fail=1; continue; }
    file "$icon" | grep -q "$size x $size" || { echo "FAIL: icon $size has the wrong size: $(file "$icon")"; fail=1; }
done

# Run from elsewhere: the data must come from share/crumbtrail beside bin/.
(cd / && "$prefix/bin/crumbtrail" --headless --frames 240 --strict-assets --screenshot "$prefix/menu.png") \
    2>"$prefix/run.log"
status=$?
[[ $status -eq 0 ]] || { echo "FAIL: installed game exited $status"; tail -20 "$prefix/run.log"; fail=1; }
grep -q "data from $prefix/share/crumbtrail" "$prefix/run.log" || { echo "FAIL: data not from the install"; grep "data from" "$prefix/run.log"; fail=1; }
[[ -s "$prefix/menu.png" ]] || { echo "FAIL: no frame drawn"; fail=1; }

if [[ $fail -eq 0 ]]; then echo "install: all checks passed"; fi
exit $fail
