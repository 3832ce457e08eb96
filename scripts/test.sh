#!/usr/bin/env bash
# Runs every test: layer check, static checks of Install.exe (also signed), shellcheck of every
# script, native unit tests (sanitizers), Win32 tests under Wine, end to end and hardening under
# Wine and Xvfb, and a short fuzzing run. Prints a summary of every group and the total of tests;
# non-zero on any failure.
# A group that counts its tests ends its output with the line 'N passed, N failed' (more may
# follow on that line); a group that is one check says so by its exit status alone.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
logdir="$build/test-logs"
mkdir -p "$logdir"
fail=0
tests_passed=0
tests_failed=0
summary=()

# count <log>: "passed failed" from the group's closing line, or "- -" when it printed none.
count() {
  local line
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$1" | tail -1 || true)
  if [ -n "$line" ]; then
    sed -E 's/^([0-9]+) passed, ([0-9]+) failed.*/\1 \2/' <<<"$line"
  else
    echo "- -"
  fi
}

logof() { echo "$logdir/$(echo "$1" | tr -c 'A-Za-z0-9\n' '_').log"; }

step() {  # step <name> <command...>
  local name=$1; shift
  local log
  log=$(logof "$name")
  local rc=0
  echo "=== $name"
  "$@" 2>&1 | tee "$log" || rc=$?
  tally "$name" "$rc"
}

# The Wine groups spend most of their time waiting for windows, not computing: they run side by
# side, each with its own prefixes and X server; their output is shown when each has ended.
started=()
step_start() {  # step_start <name> <command...>
  local name=$1 log; shift
  log=$(logof "$name")
  rm -f "$log.rc"
  (
    rc=0
    "$@" >"$log" 2>&1 || rc=$?
    echo "$rc" >"$log.rc"
  ) &
  started+=("$name")
}
steps_finish() {
  wait
  local name log
  for name in "${started[@]}"; do
    log=$(logof "$name")
    echo "=== $name"
    cat "$log"
    tally "$name" "$(cat "$log.rc" 2>/dev/null || echo 1)"
  done
  started=()
}

tally() {  # tally <name> <rc>: counts the group's tests from its log
  local name=$1 rc=$2 log p f
  log=$(logof "$name")
  read -r p f < <(count "$log")
  if [ "$p" = "-" ]; then
    if [ "$rc" = 0 ]; then p=1; f=0; else p=0; f=1; fi
  fi
  [ "$rc" != 0 ] && [ "$f" = 0 ] && f=1
  tests_passed=$((tests_passed + p)); tests_failed=$((tests_failed + f))
  if [ "$rc" = 0 ]; then
    echo "--- $name: ok"; summary+=("ok      $name ($p passed)")
  else
    fail=1; echo "--- $name: FAILED"; summary+=("FAILED  $name ($p passed, $f failed)")
  fi
}

# The template prefix is made once, before the groups that copy it start together; where it
# cannot be made, those groups say so themselves. Making it is mostly waiting on Wine's own
# processes: what the Wine groups need (Install.exe, the driver and the package) is built
# meanwhile, and the rest of the build and the checks below fill what is left of that time.
(source "$root/scripts/wine-env.sh" "$build" wineprefix-wintest >/dev/null 2>&1 || true) &
template=$!
abs=$(cd "$build" && pwd)
make --no-print-directory -C "$root" win package BUILD="$abs"
# Everything that computes from here on runs at the lowest priority: it fills the time the Wine
# groups spend waiting and does not hold up a Wine program that has work to do (each step of a
# scenario waits for the one before, so a slowed step slows its whole group).
build_start() {  # build_start <target>: the rest of the build, in the background, quiet
  nice -n 19 make -s --no-print-directory -C "$root" "$1" BUILD="$abs" >"$logdir/build-$1.log" 2>&1 &
}
build_done() {  # build_done <pid> <target> <what>: waits for it; its log's tail when it failed
  echo "=== building $3"
  wait "$1" && return 0
  tail -60 "$logdir/build-$2.log"
  echo "the build failed (see $logdir/build-$2.log)"
  fail=1
  return 1
}
# The Win32 test programs first, so that their group joins the other Wine groups early.
build_start wintest
wintest=$!
# The second build of Install.exe, in a folder of its own, and the scripts' check need nothing
# more.
step_start "Install.exe reproducible" nice -n 19 bash "$root/tests/static/check_reproducible.sh" "$build"
step_start "shell scripts (shellcheck)" nice -n 19 bash "$root/tests/static/check_shell.sh"
step "layers" bash "$root/tests/check_layers.sh"
step "C++ layout (clang-format)" bash "$root/tests/static/check_format.sh"
step "Install.exe imports and format" bash "$root/tests/static/check_exe.sh" "$build/win/app/Install.exe"
step "Install.exe signed, release folder" bash "$root/tests/static/check_signed.sh" "$build"
wait "$template"
# The Wine groups spend most of their time waiting for windows and for Wine's own processes: they
# need only Install.exe, the driver and the package, which make test has built, and start now,
# side by side, each in prefixes of its own.
if [ -x "$root/tests/e2e/run.sh" ]; then
  step_start "end-to-end under Wine" bash "$root/tests/e2e/run.sh" "$build"
fi
[ -x "$root/tests/hardening/run.sh" ] && step_start "hardening under Wine" bash "$root/tests/hardening/run.sh" "$build"
if build_done "$wintest" wintest "the Win32 test programs" && [ -f "$build/wintest/CTestTestfile.cmake" ]; then
  step_start "win32 tests under Wine" bash "$root/scripts/run-wintests.sh" "$build"
else
  tally "win32 tests under Wine" 1
fi
# The native tests and the fuzzers; by the time they are built the end-to-end groups are near
# their end, and the fuzzers run one per processor.
build_start native
if build_done $! native "the native tests and the fuzzers"; then
  step_start "native unit tests" bash "$root/scripts/ctest.sh" --test-dir "$build/native" --output-on-failure -j "$(nproc)"
  if [ -x "$root/scripts/fuzz.sh" ]; then
    step_start "fuzzing (short)" nice -n 19 bash "$root/scripts/fuzz.sh" "$build/native" "${QL_FUZZ_SECONDS:-10}"
  fi
else
  tally "native unit tests" 1
fi
steps_finish
echo
printf '%s\n' "${summary[@]}"
echo "tests: $tests_passed passed, $tests_failed failed"
exit $fail
