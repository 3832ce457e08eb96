#!/usr/bin/env bash
# Runs every libFuzzer target of the native build for a bounded time each, from its seed corpus
# (tests/fuzz/corpus/<target>) plus a working corpus under the build folder. Targets run side by
# side, one per processor (QL_FUZZ_JOBS), each still for the full time.
# Usage: scripts/fuzz.sh <native-build-dir> [seconds-per-target]
# Ends with 'N passed, N failed': targets that ran their time without a crash, and the others.
set -euo pipefail
build=${1:-build/native}
secs=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QL_FUZZ_JOBS:-$(nproc)}
found=0
passed=0
failed=0

fuzz_one() {  # fuzz_one <name>: its verdict line, and the log's tail on a crash, to <name>.result
  local name=$1 bin="$build/tests/fuzz/$1" work="$build/fuzz-corpus/$1" crashes="$build/fuzz-crashes/$1"
  local log="$build/fuzz-$1.log" seeds=() runs
  mkdir -p "$work" "$crashes"
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds+=("$root/tests/fuzz/corpus/$name")
  if "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$crashes/" "$work" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
    echo "$name: ${runs:-?} executions in ${secs}s, no crash"
  else
    echo "$name: CRASH or error, see $log and $crashes"; tail -20 "$log"; return 1
  fi
}

names=()
for src in "$root"/tests/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  [ -x "$build/tests/fuzz/$name" ] || { echo "$name: not built"; failed=$((failed + 1)); continue; }
  found=$((found+1))
  names+=("$name")
  # (a target that ended is judged from its result below)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$name" >"$build/fuzz-$name.result" 2>&1 &
done
wait
for name in "${names[@]}"; do
  cat "$build/fuzz-$name.result"
  if grep -q ', no crash$' "$build/fuzz-$name.result"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
[ "$found" -gt 0 ] || { echo "no fuzz targets built"; failed=$((failed + 1)); }
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
