#!/usr/bin/env bash
# Runs every libFuzzer target of the native build for a bounded time each, from its seed corpus
# (tests/fuzz/corpus/<target>) plus a working corpus under the build folder.
# Usage: scripts/fuzz.sh <native-build-dir> [seconds-per-target]
set -u
build=${1:-build/native}
secs=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
fail=0
found=0
for src in "$root"/tests/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  bin="$build/tests/fuzz/$name"
  [ -x "$bin" ] || { echo "$name: not built"; fail=1; continue; }
  found=$((found+1))
  work="$build/fuzz-corpus/$name"
  crashes="$build/fuzz-crashes/$name"
  mkdir -p "$work" "$crashes"
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds+=("$root/tests/fuzz/corpus/$name")
  log="$build/fuzz-$name.log"
  if "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$crashes/" "$work" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "$name: ${runs:-?} executions in ${secs}s, no crash"
  else
    echo "$name: CRASH or error, see $log and $crashes"; tail -20 "$log"; fail=1
  fi
done
[ "$found" -gt 0 ] || { echo "no fuzz targets built"; exit 1; }
exit $fail
