#!/usr/bin/env bash
# Shows the installer at work: Install.exe from <out-dir> with its Install.cab, under Wine in a
# private prefix under the build folder (never ~/.wine).
#   With $DISPLAY set (and QL_DEMO_DRIVEN unset): the wizard opens on your screen; use it, and
#   this script then shows what the installation left on disk and in the registry.
#   Otherwise: under a private Xvfb, the end-to-end driver clicks through the installation and
#   the uninstallation through the registered command, saying what happens at each step and
#   saving a screenshot of every page.
# Usage: scripts/demo.sh <out-dir>     (make demo: after make package, out-dir = build/out)
set -u
# The whole script is read before it runs: others edit this tree while it runs.
{
out=$(cd "${1:-build/out}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(dirname "$out")
driver=$build/win/tests/e2e/e2e_driver.exe
scn=$root/tests/e2e/scenarios
shots=$build/screenshots
mkdir -p "$shots"

say() { printf '\n== %s\n' "$*"; }

if [ ! -f "$out/Install.exe" ]; then
  say "Install.exe is not built yet ($out/Install.exe missing): there is nothing to run."
  [ -f "$out/Install.cab" ] && echo "The demo package is there: $out/Install.cab"
  exit 1
fi
if [ ! -f "$out/Install.cab" ]; then
  say "The demo package $out/Install.cab is missing (make package builds it)."
  exit 1
fi

# shellcheck disable=SC1091
source "$root/scripts/wine-env.sh" "$build" demo-wineprefix
ql_fresh_prefix "$WINEPREFIX"
# wineboot links Desktop and Documents to the real home folder; the demo's shortcuts stay inside.
for d in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$d" ]; then rm -f "$d"; mkdir -p "$d"; fi
done
c=$WINEPREFIX/drive_c
mkdir -p "$c/demo"
cp "$out/Install.exe" "$out/Install.cab" "$c/demo/"
export QL_EXE='C:\demo\Install.exe'
uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# shellcheck disable=SC2317  # called by the trap below
cleanup() {
  for f in "$shots"/demo-*.bmp; do
    [ -e "$f" ] && convert "$f" "${f%.bmp}.png" 2>/dev/null && rm -f "$f"
  done
  wineserver -k >/dev/null 2>&1
  ql_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

show_result() {
  say "What the installation left behind:"
  # the uninstall entries whose command starts an Install.exe
  wine reg query "$uninstall_root" /s 2>/dev/null | tr -d '\r' |
    awk 'BEGIN { RS = "" } /UninstallString[^\n]*Install\.exe/ { print; print "" }' | sed 's/^/  /'
  (cd "$c" && find "Program Files" -newer "$c/demo/Install.cab" -type f 2>/dev/null | sed 's/^/  C:\\/; s#/#\\#g')
  (cd "$c/users" && find . -name '*.lnk' -newer "$c/demo/Install.cab" 2>/dev/null | sed 's/^\./  C:\\users/; s#/#\\#g')
}

if [ -n "${DISPLAY:-}" ] && [ -z "${QL_DEMO_DRIVEN:-}" ]; then
  say "Starting the installer on your display ($DISPLAY). Prefix: $WINEPREFIX"
  (cd "$c/demo" && wine Install.exe)
  show_result
  say "To uninstall: the UninstallString above, e.g. WINEPREFIX=$WINEPREFIX wine 'C:\\Program Files\\...\\Install.exe' -z"
  exit 0
fi

if [ ! -f "$driver" ]; then
  say "The end-to-end driver is not built ($driver); run make win, or set DISPLAY for an interactive demo."
  exit 1
fi
ql_start_xvfb 151 || { say "No free X display for Xvfb."; exit 1; }
# The frames inside a Wine desktop, drawn with their captions as a user sees them.
ql_virtual_desktop "$WINEPREFIX" 1024x768
wineserver -p >/dev/null 2>&1
QL_SHOTS=$(ql_winpath "$shots")
export QL_SHOTS

drive() {  # drive <scenario>: the driver's transcript, indented
  # Through a file, not a pipe: Wine's background services inherit the output and would keep a
  # pipe open long after the driver has ended.
  # Under Wine's heap checking (QL_HEAP=0: without): a crash or a heap error ends the demo.
  local p=$scn/$1.scn log=$build/demo-$1.log rc fault
  WINEDEBUG=$(ql_test_winedebug) timeout -k 5 180 wine "$driver" "$(ql_winpath "$p")" >"$log" 2>&1
  rc=$?
  sed 's/^/  /' "$log"
  fault=$(ql_memory_faults "$log" | head -1)
  if [ -n "$fault" ]; then
    say "Memory fault under Wine's heap checking: $fault"
    exit 1
  fi
  return $rc
}

say "Step 1: start-up without the package (Install.cab withheld)."
mv "$c/demo/Install.cab" "$c/demo/Install.cab.withheld"
drive demo-startup
mv "$c/demo/Install.cab.withheld" "$c/demo/Install.cab"

say "Step 2: does the installer reach its wizard?"
if ! drive demo-frame; then
  say "The wizard did not come up: the wizard pages are not built yet (or failed). Stopping here."
  exit 1
fi

say "Step 3: the installation, driven through the wizard."
if ! drive demo-install; then
  say "The installation did not go through (see above)."
  show_result
  exit 1
fi
show_result

cmd=$(wine reg query "$uninstall_root" /s 2>/dev/null | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p' | grep -i 'Install.exe' | head -1)
if [ -z "$cmd" ]; then
  say "No UninstallString was registered: uninstallation cannot be shown."
  exit 1
fi
say "Step 4: the uninstallation through the registered command."
export QL_UNINSTALL_CMD=$cmd
if ! drive demo-uninstall; then
  say "The uninstallation did not go through (see above)."
  exit 1
fi
say "After the uninstallation:"
if wine reg query "$uninstall_root" /s 2>/dev/null | tr -d '\r' | grep -qF "$cmd"; then
  echo "  the uninstall entry is still registered"
else
  echo "  the uninstall entry is gone"
fi
(cd "$c" && find "Program Files" -newer "$c/demo/Install.cab" 2>/dev/null | sed 's/^/  left: C:\\/; s#/#\\#g')

say "Screenshots of every page: $shots/demo-*.png"
exit
}
