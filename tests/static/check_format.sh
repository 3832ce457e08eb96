#!/usr/bin/env bash
# The C and C++ sources of src/, tools/ and tests/ are laid out as .clang-format says: prints
# each place that differs and fails when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 1; }
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' \
  'tests/*.cpp' 'tests/*.h' 'tests/*.c')
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files laid out as .clang-format says"
