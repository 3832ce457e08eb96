#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck (sourced files included, followed from the
# scripts that source them). Ends with 'N passed, N failed', counted in scripts.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
command -v shellcheck >/dev/null || { echo "shellcheck is not installed"; echo "0 passed, 1 failed"; exit 1; }
mapfile -t files < <(git ls-files -- '*.sh')
rc=0
findings=$(shellcheck -x -f gcc "${files[@]}") || rc=$?
if [ "$rc" != 0 ] && [ -z "$findings" ]; then
  echo "shellcheck could not run (exit $rc)"; echo "0 passed, 1 failed"; exit 1
fi
[ -z "$findings" ] || printf '%s\n' "$findings"
failed=$(printf '%s' "$findings" | cut -d: -f1 | sort -u | grep -c . || true)
echo "$((${#files[@]} - failed)) passed, $failed failed"
[ "$failed" = 0 ]
