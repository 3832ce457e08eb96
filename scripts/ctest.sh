#!/usr/bin/env bash
# CTest with the closing line every test group prints, 'N passed, N failed', taken from CTest's
# own summary. Usage: scripts/ctest.sh <ctest arguments...>; ends as CTest does, and fails when
# CTest ran no test at all.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
rc=0
ctest "$@" 2>&1 | tee "$out" || rc=$?
line=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$out" | tail -1 || true)
if [ -z "$line" ]; then
  echo "0 passed, 1 failed"
  exit 1
fi
read -r failed _ _ _ _ total <<<"$line"
echo "$((total - failed)) passed, $failed failed"
exit "$rc"
