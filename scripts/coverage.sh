#!/usr/bin/env bash
# make coverage: which lines and branches of src/ and tools/ the tests reach, the Windows code
# included. Builds each kind again with gcov's instrumentation under <build>/cov (native with GCC,
# win and wintest with mingw-w64), runs the suites against those builds, and merges what they
# counted into one report:
#   native   the unit tests with the contract cases against the fake, the native hardening
#            tests, the package builder's round trip (CTest), and every fuzz target once over its
#            seed corpus (tests/fuzz/corpus/<target>; no fuzzing)
#   Windows  the Win32 test programs with the contract cases against the real layer
#            (scripts/run-wintests.sh), the end-to-end scenarios (tests/e2e/run.sh) and the
#            hardening scenarios (tests/hardening/run.sh), all three given <build>/cov as their
#            build folder, so that they start the instrumented Install.exe, cabtool and tests;
#            and the package builder's round trip once more with cabtool.exe under Wine.
# A Windows program writes its counts when it ends by itself (at exit, through the static
# destructors); one ended by TerminateProcess, or by wineserver -k, writes none. Its counts then
# go to Z:<the Linux path of its object files> (GCOV_PREFIX=Z:), beside the compiler's notes.
# Report: the table per file (lines, branches) and gcovr's totals on the terminal, the HTML
# report in <build>/coverage/index.html, and each part's JSON beside it.
#
# Usage: scripts/coverage.sh <build-dir>
#   JOBS=<n>                 parallel compile jobs (2)
#   QL_COVERAGE_SKIP_BUILD=1 report on the builds as they are (after a change to a script only)
#   QL_HEAP=1                the Wine suites with Wine's heap checking (off here: it only slows
#                            the run, make test keeps it)
# Ends non-zero when a build or a suite failed (a failed suite's counts are reported all the same)
# or no report was written.
set -euo pipefail
build=${1:-build}
mkdir -p "$build"
build=$(cd "$build" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cov=$build/cov
report=$build/coverage
jobs=${JOBS:-2}
started=$(date +%s)
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
mkdir -p "$cov" "$report"
logs=$cov/logs
mkdir -p "$logs"
failed_suites=()

say() { printf '=== %s (%d s)\n' "$*" "$(($(date +%s) - started))"; }

# ---- the instrumented builds -----------------------------------------------------------------

build_kind() {  # build_kind <kind> <cmake arguments...>: quiet unless it fails
  local kind=$1; shift
  if cmake -S "$root" -B "$cov/$kind" "${gen[@]}" -DQL_KIND="$kind" -DQL_COVERAGE=ON "$@" \
       >"$logs/build-$kind.log" 2>&1 &&
     nice cmake --build "$cov/$kind" -j "$jobs" >>"$logs/build-$kind.log" 2>&1; then
    return 0
  fi
  tail -40 "$logs/build-$kind.log"
  echo "coverage: the $kind build failed (see $logs/build-$kind.log)"
  exit 1
}
if [ -z "${QL_COVERAGE_SKIP_BUILD:-}" ]; then
  say "building the instrumented variants in $cov"
  build_kind native -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
  build_kind win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-win32.cmake"
  build_kind wintest -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-posix.cmake"
  # The demo package, made by the instrumented cabtool, for the hardening scenarios.
  bash "$root/scripts/make-demo-package.sh" "$cov/native" "$cov/win" "$cov/out" \
    >"$logs/package.log" 2>&1 ||
    { cat "$logs/package.log"; echo "coverage: the demo package was not made"; exit 1; }
fi
# Counts of an earlier run would add to this one.
find "$cov" -name '*.gcda' -delete

# ---- the suites ------------------------------------------------------------------------------

logof() { echo "$logs/$(echo "$1" | tr -c 'A-Za-z0-9\n' '_').log"; }
# suite <name> <command...>: its output to its log, its closing line (the counts of its tests) to
# the terminal; a failure is remembered in <log>.failed, as a suite may run in the background.
suite() {
  local name=$1 log rc=0; shift
  log=$(logof "$name")
  rm -f "$log.failed"
  "$@" >"$log" 2>&1 || rc=$?
  if [ "$rc" = 0 ]; then
    printf '  %-24s ok      %s\n' "$name" "$(tail -1 "$log")"
  else
    printf '  %-24s FAILED  %s (see %s)\n' "$name" "$(tail -1 "$log")" "$log"
    touch "$log.failed"
  fi
}

replay_fuzzers() {  # every fuzz target over its seed corpus, once
  local src name n=0 corpus
  for src in "$root"/tests/fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    corpus=()
    [ -d "$root/tests/fuzz/corpus/$name" ] && corpus=("$root/tests/fuzz/corpus/$name")
    echo "$name: $("$cov/native/tests/fuzz/$name" "${corpus[@]}")" || return 1
    n=$((n + 1))
  done
  echo "$n targets replayed their corpora"
}

# The package builder's Windows build through the native one's round trip, under Wine; its output
# comes with Windows line ends, which the test's comparisons do not expect.
cabtool_exe_roundtrip() {
  # shellcheck source=scripts/wine-env.sh
  source "$root/scripts/wine-env.sh" "$cov" wineprefix-cabtool >/dev/null 2>&1
  local wrap=$cov/cabtool-exe.sh version rc=0
  printf '#!/usr/bin/env bash\nset -o pipefail\nwine %q "$@" | tr -d "\\r"\n' \
    "$cov/win/tools/cabtool/cabtool.exe" >"$wrap"
  chmod +x "$wrap"
  version=$(sed -n 's/^project(Quillet VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  ql_wine_start
  bash "$root/tools/cabtool/roundtrip_test.sh" "$wrap" "$cov/cabtool-exe-roundtrip" "$version" ||
    rc=$?
  ql_wine_stop
  return "$rc"
}

# Where a Windows program writes its counts: Z: (Wine's drive for the Linux root) before the
# Linux path of its object files. Given to Windows programs alone, through the user environment of
# the template prefix that every prefix of the suites is copied from: a Linux program (the native
# cabtool that the scenarios run) would take Z: for a folder of its working directory.
(
  # shellcheck source=scripts/wine-env.sh
  source "$root/scripts/wine-env.sh" "$cov" wineprefix-wintest >/dev/null 2>&1
  for p in "$QL_TEMPLATE_PREFIX" "$WINEPREFIX"; do
    WINEPREFIX=$p wine reg add 'HKCU\Environment' /v GCOV_PREFIX /d 'Z:' /f >/dev/null 2>&1
    WINEPREFIX=$p timeout 60 wineserver -w || true
  done
) || { echo "coverage: no Wine prefix could be made under $cov"; exit 1; }

say "running the suites"
# The three Wine suites side by side, as make test runs them, each with its own prefixes and X
# server (gcov's runtime locks a counts file while it merges into it); the native suites at the
# lowest priority beside them, in the time the Wine suites spend waiting for windows.
export QL_HEAP=${QL_HEAP:-0}
suites=("win32 tests" "end-to-end" "hardening" "cabtool.exe round trip" "unit, contract, cabtool"
        "fuzz corpora (replay)")
suite "${suites[0]}" bash "$root/scripts/run-wintests.sh" "$cov" &
suite "${suites[1]}" bash "$root/tests/e2e/run.sh" "$cov" &
(
  suite "${suites[2]}" bash "$root/tests/hardening/run.sh" "$cov"
  suite "${suites[3]}" cabtool_exe_roundtrip
) &
(
  renice -n 19 -p "$BASHPID" >/dev/null 2>&1 || true
  suite "${suites[4]}" bash "$root/scripts/ctest.sh" --test-dir "$cov/native" -j "$jobs"
  suite "${suites[5]}" replay_fuzzers
) &
wait

for name in "${suites[@]}"; do
  if [ -f "$(logof "$name").failed" ]; then failed_suites+=("$name"); fi
done

# ---- the report ------------------------------------------------------------------------------

say "merging with gcovr"
# A source compiled into several programs (the logic into the tests and the package builder, the
# framework into Install.exe and the Win32 tests) has notes from each; gcov reads those of a copy
# that never ran without telling branches that only an exception takes from the others, and they
# would count as missed. So within each part, a copy that wrote no counts is set aside when
# another copy of the same source did; a source that never ran at all keeps its notes, and
# shows as not reached. They are put back when the report is written.
unrun_notes() {  # unrun_notes hide|restore <build dir>...
  python3 - "$@" <<'PY'
import json, os, shlex, sys
mode, builds = sys.argv[1], sys.argv[2:]
if mode == "restore":
    for b in builds:
        for folder, _, files in os.walk(b):
            for f in files:
                if f.endswith(".gcno.unrun"):
                    os.replace(os.path.join(folder, f), os.path.join(folder, f[: -len(".unrun")]))
    sys.exit(0)
copies = {}
for b in builds:
    for entry in json.load(open(os.path.join(b, "compile_commands.json"))):
        args = shlex.split(entry["command"])
        if "-o" not in args:
            continue
        obj = os.path.splitext(os.path.join(entry["directory"], args[args.index("-o") + 1]))[0]
        if "--coverage" in args:
            copies.setdefault(os.path.realpath(entry["file"]), []).append(obj)
for objs in copies.values():
    ran = [o for o in objs if os.path.exists(o + ".gcda")]
    if ran:
        for o in objs:
            if o not in ran and os.path.exists(o + ".gcno"):
                os.replace(o + ".gcno", o + ".gcno.unrun")
# Notes of objects that the build no longer makes with gcov (a source since removed, or one no
# longer instrumented) are left over from earlier builds: set aside too.
current = {os.path.realpath(o) for objs in copies.values() for o in objs}
for b in builds:
    for folder, _, files in os.walk(b):
        for f in files:
            stem = os.path.join(folder, f[: -len(".gcno")])
            if f.endswith(".gcno") and os.path.realpath(stem) not in current:
                os.replace(stem + ".gcno", stem + ".gcno.unrun")
PY
}
unrun_notes restore "$cov/native" "$cov/win" "$cov/wintest"
trap 'unrun_notes restore "$cov/native" "$cov/win" "$cov/wintest"' EXIT
unrun_notes hide "$cov/native"
unrun_notes hide "$cov/win" "$cov/wintest"
# Only the product: src/ and tools/. Branches that only an exception thrown by the library could
# take, and those the compiler proves never taken, are not branches of this code.
common=(--root "$root" --filter 'src/' --filter 'tools/' --exclude-throw-branches
        --exclude-unreachable-branches -j "$jobs")
gcovr "${common[@]}" --json "$report/native.json" "$cov/native" >"$logs/gcovr-native.log" 2>&1 ||
  { cat "$logs/gcovr-native.log"; echo "coverage: gcovr failed on the native counts"; exit 1; }
gcovr "${common[@]}" --gcov-executable i686-w64-mingw32-gcov --json "$report/windows.json" \
  "$cov/win" "$cov/wintest" >"$logs/gcovr-windows.log" 2>&1 ||
  { cat "$logs/gcovr-windows.log"; echo "coverage: gcovr failed on the Windows counts"; exit 1; }
rm -rf "$report"/index*.html
gcovr --root "$root" --add-tracefile "$report/native.json" --add-tracefile "$report/windows.json" \
  --html-details "$report/index.html" --html-title "Quillet installer: what the tests reach" \
  --json-summary "$report/summary.json" --print-summary >"$report/summary.txt"

# One row per file: lines and branches, as the HTML report's front page has them.
python3 - "$report/summary.json" "$root/src/platform-free.txt" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
logic = [l.strip() for l in open(sys.argv[2]) if l.strip() and not l.startswith("#")]
def pct(covered, total):
    return "%5.1f%%" % (100.0 * covered / total) if total else "    - "
print("%-44s %15s %15s" % ("File", "Lines", "Branches"))
print("-" * 76)
for f in sorted(s["files"], key=lambda f: f["filename"]):
    print("%-44s %6d/%-5d%s %5d/%-5d%s" % (f["filename"], f["line_covered"], f["line_total"],
          pct(f["line_covered"], f["line_total"]), f["branch_covered"], f["branch_total"],
          pct(f["branch_covered"], f["branch_total"])))
print("-" * 76)
# The same by layer: what runs on the fake, what only runs on Windows, the package builder.
def layer(name):
    if name.startswith("tools/"): return "package builder (tools/)"
    if any(name.startswith("src/%s/" % d) for d in logic): return "platform-free logic"
    return "Windows code"
sums = {}
for f in s["files"]:
    t = sums.setdefault(layer(f["filename"]), [0, 0, 0, 0])
    for i, k in enumerate(("line_covered", "line_total", "branch_covered", "branch_total")):
        t[i] += f[k]
for name, t in sorted(sums.items()):
    print("%-44s %6d/%-5d%s %5d/%-5d%s" % (name, t[0], t[1], pct(t[0], t[1]), t[2], t[3],
          pct(t[2], t[3])))
print("-" * 76)
PY
[ -s "$report/index.html" ] || { echo "coverage: no HTML report written"; exit 1; }
echo "report: $report/index.html ($(($(date +%s) - started)) s in all)"
if [ ${#failed_suites[@]} -gt 0 ]; then
  echo "coverage: suites that failed (their counts are in the report): ${failed_suites[*]}"
fi
# gcovr's totals last.
cat "$report/summary.txt"
[ ${#failed_suites[@]} = 0 ]
