#!/usr/bin/env bash
# The GoogleTest programs built with mingw, run by CTest through Wine in a private prefix.
set -u
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine-env.sh" "$build" wineprefix-wintest
ql_wine_start
ctest --test-dir "$build/wintest" --output-on-failure
rc=$?
ql_wine_stop
exit $rc
