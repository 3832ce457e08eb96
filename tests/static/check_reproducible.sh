#!/usr/bin/env bash
# Two builds of Install.exe from the same tree, in two folders and without the compiler cache,
# must be byte for byte the same. Usage: tests/static/check_reproducible.sh <build-dir>
set -u
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
first=$build/win/app/Install.exe
again=$build/win-again
[ -f "$first" ] || { echo "Install.exe not built: $first"; exit 1; }
gen=""; command -v ninja >/dev/null && gen="-G Ninja"
# shellcheck disable=SC2086
if ! CCACHE_DISABLE=1 cmake -S "$root" -B "$again" $gen -DQL_KIND=win \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-win32.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null ||
  ! CCACHE_DISABLE=1 cmake --build "$again" --target Install -j "$(nproc)" >/dev/null; then
  echo "second build failed"; exit 1
fi
if cmp "$first" "$again/app/Install.exe"; then
  echo "Install.exe: two builds identical ($(stat -c %s "$first") bytes)"
else
  echo "Install.exe: two builds differ"; exit 1
fi
