#!/usr/bin/env bash
# Runs the page-creation and text-fit tests on a private Xvfb display, in a Wine prefix and
# session of their own. A Wine session keeps the desktop of its first window: had the
# display-less tests of the same session made one first, every later window would fail here too.
# Usage: run-on-display.sh <resource_tests.exe> <build-dir>
set -u
exe=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env.sh" "$2" wineprefix-res-display
export QL_REQUIRE_DISPLAY=1
# The session's services start with no pipe of CTest's open (they would hold it for ever), and
# the session ends with the test, so nothing stays attached to the vanished display.
# shellcheck disable=SC2016  # the quoted script is expanded by the inner shell
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  wineserver -p >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  LC_ALL=en_US.UTF-8 wine "$0" --gtest_filter="AllLanguages/PageCreation.*:TextFit.*"
  rc=$?
  # The text-fit check measures the language of the user interface; the fonts Wine gives the
  # file dialog and the About box follow the locale, so each language runs under its own.
  for lc in de_DE fr_FR it_IT ja_JP zh_CN zh_TW; do
    LC_ALL=$lc.UTF-8 wine "$0" --gtest_filter="TextFit.*" || rc=1
  done
  wineserver -k >/dev/null 2>&1
  exit $rc' "$exe"
