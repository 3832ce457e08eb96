#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck (sourced files included, followed from the
# scripts that source them).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
command -v shellcheck >/dev/null || { echo "shellcheck is not installed"; exit 1; }
mapfile -t files < <(git ls-files -- '*.sh')
shellcheck -x "${files[@]}"
echo "shellcheck: ${#files[@]} scripts clean"
