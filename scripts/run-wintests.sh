#!/usr/bin/env bash
# The GoogleTest programs built with mingw, run by CTest through Wine in a private prefix, under
# Wine's heap checking (QL_HEAP=0: without): a crash or a heap error line fails the run.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh" "$build" wineprefix-wintest
ql_crash_exits_in "$WINEPREFIX"
ql_wine_start
# Start the prefix's services now, with no pipe of ours open: started from inside a test they
# would inherit CTest's output pipe and CTest would wait for them for ever.
wine cmd /c exit </dev/null >/dev/null 2>&1
# The framework's windows are made in tests too, with no display: Wine's null graphics driver.
# The prefix's desktop process reads the driver when it starts, and it started with the prefix:
# the first time, restart the server so that it comes up with the null driver.
if ! grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  ql_wine_stop
  ql_wine_start
  wine cmd /c exit </dev/null >/dev/null 2>&1
fi
# A second drive letter naming drive C:, as subst makes on Windows: the contract cases check
# that a file reached through it is the same file.
ln -sfn ../drive_c "$WINEPREFIX/dosdevices/s:"
# Wine takes the ANSI code page from LC_ALL's name, but the charset of its Unix file names from
# the C library's locale: without a compiled ja_JP.UTF-8, no name outside ASCII can be made (2).
# The Japanese run finds one here (LOCPATH), made once without touching the system's locales.
if [ ! -f "$build/wintest/locale/ja_JP.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$build/wintest/locale"
  localedef -i ja_JP -f UTF-8 "$build/wintest/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
    echo "run-wintests: no ja_JP.UTF-8 locale made; double-byte names will fail" >&2
fi
# CTest keeps every test's whole output, passing ones too, in LastTest.log.
log=$build/wintest/Testing/Temporary/LastTest.log
rm -f "$log"
rc=0
QL_ALIAS_OF_C=S: WINEDEBUG=$(ql_test_winedebug) bash "$root/scripts/ctest.sh" --test-dir "$build/wintest" \
  --output-on-failure || rc=$?
ql_wine_stop
if faults=$(ql_memory_faults "$log"); then
  echo "memory faults under Wine's heap checking (whole output: $log):"
  printf '%s\n' "$faults" | head -20
  rc=1
fi
exit $rc
