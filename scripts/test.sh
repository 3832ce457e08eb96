#!/usr/bin/env bash
# Runs every test: layer check, native unit tests (sanitizers), Win32 tests under Wine, end to
# end under Wine and Xvfb, and a short fuzzing run. Non-zero on any failure.
set -u
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
fail=0
passed=0
failed=0
step() {  # step <name> <command...>
  local name=$1; shift
  echo "=== $name"
  if "$@"; then passed=$((passed+1)); echo "--- $name: ok"
  else failed=$((failed+1)); fail=1; echo "--- $name: FAILED"; fi
}

step "layers" bash "$root/tests/check_layers.sh"
step "Install.exe imports and format" bash "$root/tests/static/check_exe.sh" "$build/win/app/Install.exe"
step "native unit tests" ctest --test-dir "$build/native" --output-on-failure -j "$(nproc)"
if [ -f "$build/wintest/CTestTestfile.cmake" ]; then
  step "win32 tests under Wine" bash "$root/scripts/run-wintests.sh" "$build"
fi
if [ -x "$root/tests/e2e/run.sh" ]; then
  step "end-to-end under Wine" bash "$root/tests/e2e/run.sh" "$build"
fi
[ -x "$root/tests/hardening/run.sh" ] && step "hardening under Wine" bash "$root/tests/hardening/run.sh" "$build"
if [ -x "$root/scripts/fuzz.sh" ]; then
  step "fuzzing (short)" bash "$root/scripts/fuzz.sh" "$build/native" "${QL_FUZZ_SECONDS:-10}"
fi
echo
echo "test groups: $passed passed, $failed failed"
exit $fail
