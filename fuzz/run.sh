#!/usr/bin/env bash
# Runs every fuzz target (or those named) for a set time, side by side, each on its own
# corpus under BUILD/fuzz-corpus (seeded from fuzz/NAME/corpus and kept between runs), and
# prints per target the runs made, the corpus size and what was found. Crashing inputs are
# kept in BUILD/fuzz-artifacts/NAME. Exits 1 when any target found something.
#   fuzz/run.sh [-t SECONDS] [-b BUILD] [NAME...]
set -uo pipefail
seconds=600
build=build
while getopts "t:b:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-b BUILD] [NAME...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
if ((${#names[@]} == 0)); then
  for dir in "$here"/*/corpus; do names+=("$(basename "$(dirname "$dir")")"); done
fi

pids=()
for name in "${names[@]}"; do
  fuzzer=$build/fuzz_$name
  if [[ ! -x $fuzzer ]]; then
    echo "fuzz: $fuzzer is not built (needs clang and libclang-rt-14-dev)" >&2
    exit 2
  fi
  corpus=$build/fuzz-corpus/$name
  artifacts=$build/fuzz-artifacts/$name
  mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "$here/$name/corpus" >"$build/fuzz-logs/$name.log" 2>&1 &
  pids+=($!)
done

status=0
printf '%-10s %12s %10s %8s %s\n' target runs exec/s corpus found
for i in "${!names[@]}"; do
  name=${names[$i]}
  wait "${pids[$i]}"
  code=$?
  log=$build/fuzz-logs/$name.log
  runs=$(grep -Eo 'stat::number_of_executed_units: +[0-9]+' "$log" | awk '{print $2}')
  speed=$(grep -Eo 'stat::average_exec_per_sec: +[0-9]+' "$log" | awk '{print $2}')
  files=$(find "$build/fuzz-corpus/$name" -type f | wc -l)
  found=$(find "$build/fuzz-artifacts/$name" -type f | wc -l)
  verdict="nothing"
  if ((code != 0 || found > 0)); then
    verdict="$found input(s) in $build/fuzz-artifacts/$name (exit $code; see $log)"
    status=1
  fi
  printf '%-10s %12s %10s %8s %s\n' "$name" "${runs:-?}" "${speed:-?}" "$files" "$verdict"
done
exit $status
