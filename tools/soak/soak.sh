#!/usr/bin/env bash
# Soak: plays every level headless, over and over, for SECONDS, sampling each run's
# resident memory (RSS) four times a second. A level with a recorded solution
# (LEVELS/world<W>/lev<W>-<L>.solution) first replays it (a headless replay is over in a
# fraction of a second, too short to sample much); then every level runs for SOAK_FRAMES
# frames in one process, the mouse caught or out of time and the level restarting some
# five hundred times per million frames. Passes when every run exits cleanly, after
# warm-up (each run's first third, and the first round) no run's RSS moves by more than
# 1 MB, and no level ends a later round more than 1 MB above where it ended its first;
# prints the RSS at the start and at the end.
#   soak.sh SECONDS BUILD [LEVELS_DIR]
# Samples go to BUILD/soak/rss.csv (time, round, level, rss in KB), one line per measured
# run to BUILD/soak/runs.csv.
set -uo pipefail
seconds=${1:-3600}
build=${2:-build}
levels_dir=${3:-$(cd "$(dirname "$0")/../.." && pwd)/levels}
# Headless runs draw nothing, so frames are cheap: three million frames (half a day of
# play, the level restarting at every death and time-out) take some ten to thirty seconds.
frames=${SOAK_FRAMES:-3000000}
warmup_ms=${SOAK_WARMUP_MS:-1500}  # of each run, spent setting the level up
now_ms() { local t=${EPOCHREALTIME/./}; echo $((10#$t / 1000)); }
limit_kb=1024
game=$build/crumbtrail
[[ -x $game ]] || { echo "soak: $game is not built" >&2; exit 2; }

out=$build/soak
mkdir -p "$out"
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
export CRUMBTRAIL_PREF_DIR=$prefs/ SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
echo "time,round,level,rss_kb" >"$out/rss.csv"
echo "round,level,samples,measured_from_kb,end_kb,peak_kb,growth_kb" >"$out/runs.csv"

# SOAK_LEVELS ("1-0 2-3 ...") picks levels; by default every level of the build.
levels=()
if [[ -n ${SOAK_LEVELS:-} ]]; then
  read -ra levels <<<"$SOAK_LEVELS"
else
  for map in "$build"/assets/lev*-*.kqproj; do
    name=$(basename "$map" .kqproj)
    levels+=("${name#lev}")
  done
fi
((${#levels[@]} > 0)) || { echo "soak: no levels in $build/assets" >&2; exit 2; }
replayed=0
solution() { echo "$levels_dir/world${1%%-*}/lev$1.solution"; }
for level in "${levels[@]}"; do [[ -f $(solution "$level") ]] && replayed=$((replayed + 1)); done
echo "soak: ${#levels[@]} levels, $replayed with a solution to replay, $frames frames for the others, ${seconds}s"

declare -A first_end last_end
failures=0
start_rss=""
end_rss=""
short_start=""  # the same from runs too short to measure, shown when there is nothing better
short_end=""
round=0
runs=0
measured=0
worst_run_growth=0
worst_run=""
began=$SECONDS
rss_of() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null; }

while ((SECONDS - began < seconds)); do
  round=$((round + 1))
  for level in "${levels[@]}"; do
    ((SECONDS - began < seconds)) || break
    if [[ -f $(solution "$level") ]]; then
      "$game" --headless --level "$level" --replay "$(solution "$level")" --frames 21600 \
        >"$out/last-run.log" 2>&1
      status=$?
      runs=$((runs + 1))
      if ((status != 0)); then
        failures=$((failures + 1))
        echo "soak: round $round level $level: the replay exits $status (log in $out/last-run.log)" >&2
        cp "$out/last-run.log" "$out/failed-$round-$level-replay.log"
      fi
    fi
    "$game" --headless --level "$level" --frames "$frames" >"$out/last-run.log" 2>&1 &
    pid=$!
    samples=()
    newest=""
    run_began=$(now_ms)
    while kill -0 "$pid" 2>/dev/null; do
      rss=$(rss_of "$pid")
      if [[ -n $rss ]]; then
        echo "$((SECONDS - began)),$round,$level,$rss" >>"$out/rss.csv"
        newest=$rss
        (($(now_ms) - run_began >= warmup_ms)) && samples+=("$rss")
      fi
      sleep 0.25
    done
    wait "$pid"
    status=$?
    runs=$((runs + 1))
    if ((status != 0)); then
      failures=$((failures + 1))
      echo "soak: round $round level $level: exit $status (log in $out/last-run.log)" >&2
      cp "$out/last-run.log" "$out/failed-$round-$level.log"
      continue
    fi
    # The last sample may fall in the shutdown; the others show the level in play once it
    # is set up (a loaded machine sets a level up slowly). A run too short to outlast its
    # warm-up only shows where memory stands.
    count=$((${#samples[@]} - 1))
    if ((count <= 0)); then
      [[ -n $newest ]] && { [[ -z $short_start ]] && short_start=$newest; short_end=$newest; }
      continue
    fi
    measured=$((measured + 1))
    # The level is set up, and its pictures decoded as they first show, once memory first
    # comes within a tenth of the run's peak and a third of the run is past.
    peak=0
    for ((i = 0; i < count; i++)); do ((samples[i] > peak)) && peak=${samples[$i]}; done
    from=0
    while ((from < count && samples[from] * 10 < peak * 9)); do from=$((from + 1)); done
    ((from < count / 3)) && from=$((count / 3))
    # Growth is what counts: memory the system takes back (a loaded machine reclaims pages)
    # is no leak.
    low=""; growth=0; grown_from=""; grown_to=""
    for ((i = from; i < count; i++)); do
      sample=${samples[$i]}
      [[ -z $low || $sample -lt $low ]] && low=$sample
      if ((sample - low > growth)); then growth=$((sample - low)); grown_from=$low; grown_to=$sample; fi
    done
    last=${samples[$((count - 1))]}
    [[ -z $start_rss ]] && start_rss=$last
    end_rss=$last
    echo "$round,$level,$count,${samples[$from]},$last,$peak,$growth" >>"$out/runs.csv"
    ((growth > worst_run_growth)) && { worst_run_growth=$growth; worst_run="$round $level"; }
    if ((growth > limit_kb)); then
      failures=$((failures + 1))
      echo "soak: round $round level $level: RSS grew from $grown_from to $grown_to KB within the run" >&2
    fi
    last_end[$level]=$last
    if [[ -z ${first_end[$level]:-} ]]; then
      first_end[$level]=$last
    elif ((last - first_end[$level] > limit_kb)); then
      failures=$((failures + 1))
      echo "soak: round $round level $level: RSS ends at $last KB, ${first_end[$level]} KB in round 1" >&2
    fi
  done
done
[[ -z $start_rss ]] && { start_rss=$short_start; end_rss=$short_end; }
worst=""; worst_growth=""
for level in "${!first_end[@]}"; do
  growth=$((last_end[$level] - first_end[$level]))
  if [[ -z $worst_growth ]] || ((growth > worst_growth)); then worst=$level; worst_growth=$growth; fi
done
echo "soak: $round round(s) in $((SECONDS - began))s, $runs runs ($measured long enough to measure);" \
  "RSS at the start ${start_rss:-?} KB, at the end ${end_rss:-?} KB; $failures failure(s)"
echo "soak: largest growth within a run after warm-up: $worst_run_growth KB${worst_run:+ (round ${worst_run% *}, level ${worst_run#* })}"
if [[ -n $worst ]]; then
  first=$worst
  for level in "${levels[@]}"; do [[ -n ${first_end[$level]:-} ]] && { first=$level; break; }; done
  echo "soak: level $first ended round 1 at ${first_end[$first]:-?} KB and the last round at ${last_end[$first]:-?} KB;" \
    "largest growth of a level from round 1 to its last: $worst_growth KB ($worst)"
fi
echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
((failures == 0))
