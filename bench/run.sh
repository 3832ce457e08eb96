#!/usr/bin/env bash
# Measures Install.exe against NSIS installers of equal function and prints one table: both
# wizards driven through their pages with the same clicks, NSIS's silent mode as a second row,
# and the quiet installation and uninstallation of both at 200 MiB, as deployment tools run them.
#
# Usage: bench/run.sh <build-dir>   (make bench BUILD=<dir> builds the product first)
#   QB_RUNS=<n>        rounds of every Wine measurement (default 7); the table shows medians
#   QB_FIRST_REPS=<n>  launches to first page per program and round (default 3): the shortest
#                      and most jittery figure gets more samples
#   QB_MICRO_REPS=<n>  repetitions of each micro-benchmark (default 5)
#   QB_PROFILE_RUNS=<n> traced installations for the step profile of EXECUTE (default 5; 0: none)
#
# Everything runs in a private Wine prefix under <build-dir>/bench, with an Xvfb of its own;
# both are stopped at the end whatever happens. The table goes to <build-dir>/bench/results.md
# and bench/results/latest.md, its targets against NSIS as a picture to ratios.png beside each;
# the raw figures to <build-dir>/bench/raw.txt.
set -euo pipefail
# A measurement that fails is noted in raw.txt and the run goes on: such steps say so with
# "|| note" or "|| true"; anything else that fails ends the run.
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/bench
bdir=$build/bench
runs=${QB_RUNS:-7}
micro_reps=${QB_MICRO_REPS:-5}
first_reps=${QB_FIRST_REPS:-3}
started=$(date +%s)
mkdir -p "$bdir"
raw=$bdir/raw.txt
: >"$raw"
rm -f "$bdir/profile_work.md" "$bdir/profile_first.md"
log=$bdir/run.log
: >"$log"

say() { printf 'bench: %s\n' "$*" >&2; }
printf 'command %s\n' "make bench (bench/run.sh ${1:-build}), QB_RUNS=$runs QB_FIRST_REPS=$first_reps QB_MICRO_REPS=$micro_reps QB_PROFILE_RUNS=${QB_PROFILE_RUNS:-5}" >>"$raw"
note() { printf 'note %s\n' "$*" >>"$raw"; }

printf '%s, %s cores, %s GiB RAM, %s; load average at start: %s\n' \
  "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" "$(nproc)" \
  "$(awk '/MemTotal/ {printf "%.0f", $2 / 1048576}' /proc/meminfo)" \
  "$(. /etc/os-release 2>/dev/null; echo "${PRETTY_NAME:-unknown system}")" \
  "$(cut -d' ' -f1-3 /proc/loadavg)" >"$bdir/load.txt"

# ---- the benchmark programs ------------------------------------------------------------------

say "building the micro-benchmarks and the timing driver"
# shellcheck disable=SC2015  # the note is for either step failing
cmake -S "$here" -B "$bdir/native" -G Ninja -DQB_KIND=native -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >>"$log" 2>&1 &&
  cmake --build "$bdir/native" >>"$log" 2>&1 || note "micro not built (see $log)"
# shellcheck disable=SC2015  # the note is for either step failing
cmake -S "$here" -B "$bdir/win" -G Ninja -DQB_KIND=win -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-win32.cmake" >>"$log" 2>&1 &&
  cmake --build "$bdir/win" >>"$log" 2>&1 || note "driver not built (see $log)"
driver=$bdir/win/bench_driver.exe
bare=$bdir/win/bare_gui.exe
unscr=$bdir/win/unscramble_i686.exe
micro=$bdir/native/bench_micro

# ---- micro-benchmarks (before Wine starts, so that nothing of ours competes) -----------------

if [ -x "$micro" ]; then
  say "micro-benchmarks, $micro_reps repetitions"
  "$micro" --benchmark_repetitions="$micro_reps" --benchmark_min_time=0.2 \
    --benchmark_format=json --benchmark_out="$bdir/micro.json" --benchmark_out_format=json \
    >/dev/null 2>>"$log" || note "micro-benchmarks failed (see $log)"
fi

# ---- payloads, packages and the NSIS peers -----------------------------------------------------

payload() {  # payload <name> <MiB>: generated once, again when the generator changes
  local d=$bdir/payload-$1
  if [ ! -f "$d/.done" ] || [ "$here/gen_payload.py" -nt "$d/.done" ]; then
    rm -rf "$d"
    if python3 "$here/gen_payload.py" "$d" "$2"; then touch "$d/.done"; else note "payload $1 not made"; fi
  fi
}
say "payloads (tiny, 1, 20, 200 MiB)"
payload tiny 0; payload small 1; payload p20 20; payload p200 200

cabtool=$build/out/cabtool
[ -x "$cabtool" ] || cabtool=$build/native/tools/cabtool/cabtool
for p in small p20 p200; do
  mkdir -p "$bdir/pkg/$p"
  if [ ! -f "$bdir/pkg/$p/Install.cab" ] || [ "$bdir/payload-$p/.done" -nt "$bdir/pkg/$p/Install.cab" ]; then
    "$cabtool" build "$bdir/payload-$p/package.manifest" "$bdir/pkg/$p/Install.cab" >>"$log" 2>&1 ||
      note "package $p not built"
  fi
done

nsis() {  # nsis <script> <zlib|stored> <payload>: bdir/nsis/<script>-<comp>-<payload>.exe
  local out=$bdir/nsis/$1-$2-$3.exe def=()
  [ "$2" = stored ] && def=(-DSTORED)
  mkdir -p "$bdir/nsis"
  if [ -f "$out" ] && [ "$out" -nt "$here/nsis/$1.nsi" ] && [ "$out" -nt "$here/nsis/common.nsh" ] &&
     [ "$out" -nt "$bdir/payload-$3/.done" ]; then return 0; fi
  makensis -V2 "${def[@]}" -DPAYDIR="$bdir/payload-$3" -DOUTFILE="$out" "$here/nsis/$1.nsi" >>"$log" 2>&1 ||
    { note "makensis $1 $2 $3 failed"; rm -f "$out"; }
}
if command -v makensis >/dev/null; then
  say "NSIS peers"
  for s in classic mui2; do nsis "$s" zlib tiny; nsis "$s" stored tiny; done
  nsis mui2 stored small; nsis mui2 stored p20; nsis mui2 zlib p20
  nsis mui2 stored p200; nsis mui2 zlib p200
else
  note "makensis missing"
fi

# ---- sizes -------------------------------------------------------------------------------------

size_of() { [ -f "$1" ] && stat -c %s "$1" || echo "-"; }
{
  echo "size ours $(size_of "$build/out/Install.exe")"
  for s in classic mui2; do for c in zlib stored; do
    echo "size nsis-$s-$c $(size_of "$bdir/nsis/$s-$c-tiny.exe")"
  done; done
  for p in small p20 p200; do
    d=$bdir/payload-$p
    # what our process holds: the five common payloads, the English library and licence
    echo "payload $p $(cat "$d"/{quillet.exe,Setup.ini,paxlib9x.dll,paxlibnt.dll,Backup.ini,en.dll,en.rtf} | wc -c)"
    echo "package $p $(size_of "$bdir/pkg/$p/Install.cab")"
  done
} >>"$raw"

# ---- Wine and X --------------------------------------------------------------------------------

xvfb_pid=""
hold_pid=""
cleanup() {  # each step whatever became of the one before
  if [ -n "$hold_pid" ]; then kill "$hold_pid" 2>/dev/null || true; wait "$hold_pid" 2>/dev/null || true; fi
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wine_ok=""
if [ ! -f "$driver" ]; then note "wine: the driver was not built"
elif [ ! -f "$build/out/Install.exe" ]; then note "wine: Install.exe not built"
elif ! command -v wine >/dev/null || ! command -v Xvfb >/dev/null; then note "wine: wine or Xvfb missing"
else
  for n in $(seq 171 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; break; fi
    xvfb_pid=""
  done
  if [ -z "$xvfb_pid" ]; then note "wine: no free X display"; else wine_ok=1; fi
fi

if [ -n "$wine_ok" ]; then
  say "fresh Wine prefix"
  # shellcheck disable=SC1091
  source "$root/scripts/wine-env.sh" "$build" bench/prefix >/dev/null 2>&1
  ql_fresh_prefix "$WINEPREFIX"
  c=$WINEPREFIX/drive_c
  # wineboot links Desktop and the like to the real home folder; shortcuts must stay inside.
  for d in "$c"/users/*/*; do if [ -L "$d" ]; then rm -f "$d"; mkdir -p "$d"; fi; done
  wineserver -p >/dev/null 2>&1 || true
  mkdir -p "$c/bench"
  cp "$driver" "$c/bench/bench_driver.exe"
  cp "$bare" "$c/bench/bare_gui.exe" 2>/dev/null || note "bare GUI program not built"
  cp "${bare%.exe}_themed.exe" "$c/bench/bare_gui_themed.exe" 2>/dev/null || note "themed bare GUI program not built"
  cp "$unscr" "$c/bench/unscramble_i686.exe" 2>/dev/null || note "i686 unscrambling benchmark not built"
  # Wine ends its desktop process with the last program that has a window and starts it again
  # for the next one; on Windows it is always there. A holder keeps it for the whole run, so
  # that no measured launch pays for it or races with its start.
  wine "$c/bench/bench_driver.exe" hold </dev/null >/dev/null 2>&1 &
  hold_pid=$!
  link() { ln -f "$1" "$2" 2>/dev/null || cp "$1" "$2"; }
  for p in small p20 p200; do
    mkdir -p "$c/bench/$p" "$c/bench/src-$p"
    cp "$build/out/Install.exe" "$c/bench/$p/Install.exe"
    link "$bdir/pkg/$p/Install.cab" "$c/bench/$p/Install.cab"
    # the six files an installation writes, for the plain copies
    for f in quillet.exe Setup.ini paxlib9x.dll paxlibnt.dll Backup.ini; do link "$bdir/payload-$p/$f" "$c/bench/src-$p/$f"; done
    link "$bdir/payload-$p/en.dll" "$c/bench/src-$p/quillet.dll"
  done
  mkdir -p "$c/bench/nsis"
  for f in "$bdir"/nsis/mui2-*.exe; do if [ -f "$f" ]; then link "$f" "$c/bench/nsis/$(basename "$f")"; fi; done
  # one start of each kind before the timed rounds, so that Wine's own files are in the cache
  wine "$c/bench/bench_driver.exe" first-page ours 'C:\bench\small\Install.exe' >/dev/null 2>&1 || true
  wine "$c/bench/bench_driver.exe" first-page nsis 'C:\bench\nsis\mui2-stored-small.exe' >/dev/null 2>&1 || true
fi

ours_dir="$c/Program Files/Quillet Bench"
nsis_dir="$c/Program Files/Quillet Bench NSIS"
ours_files=(quillet.exe Setup.ini paxlib9x.dll paxlibnt.dll Backup.ini quillet.dll Install.exe)
nsis_files=(quillet.exe Setup.ini paxlib9x.dll paxlibnt.dll Backup.ini quillet.dll uninst.exe)

# drive <id> <round> <driver args...>: one driver run, its figures appended to raw.txt
drive() {
  local id=$1 r=$2 line; shift 2
  # A moment for the last program's windows and process to be taken down (Wine does part of it
  # after the process has ended), so that no launch competes with the one before it.
  sleep 0.2
  line=$(timeout -k 5 600 env LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 wine "$c/bench/bench_driver.exe" "$@" 2>>"$log" | tr -d '\r' | grep -E '(_ms|error)=' | tail -1) || true
  [ -n "$line" ] || line="error=no_output"
  echo "$id $r $line" >>"$raw"
  case $line in *error=*) return 1 ;; esac
  return 0
}

clean_installs() {
  rm -rf "$ours_dir" "$nsis_dir" "$c/bench/cpdst"
  find "$c/users" -name 'Quillet Bench*.lnk' -delete 2>/dev/null || true
}

ms_now() { date +%s%N; }

linux_cp() {  # linux_cp <payload>: the six installed files copied by cp, timed here
  local t0 t1
  rm -rf "$c/bench/cpdst"; mkdir -p "$c/bench/cpdst"
  t0=$(ms_now)
  cp "$c/bench/src-$1"/* "$c/bench/cpdst/"
  t1=$(ms_now)
  echo "cp-$1 $2 exit_ms=$(awk -v n=$((t1 - t0)) 'BEGIN{printf "%.1f", n/1e6}')" >>"$raw"
  rm -rf "$c/bench/cpdst"
}

uninstall_ours() {  # uninstall_ours <round>: the registered -z road, else -u directly
  local dirw='C:\Program Files\Quillet Bench'
  if drive uninst-ours "$1" uninstall-ours z "\"$dirw\\Install.exe\" -z" "$dirw" "${ours_files[@]}"; then return 0; fi
  note "round $1: the -z road failed; the -u road instead"
  drive uninst-ours-u "$1" uninstall-ours u "\"C:\\bench\\p20\\Install.exe\" -u\"$dirw\\\"" "$dirw" "${ours_files[@]}"
}

# the shortcuts an installation made, for the check that both wizards made all three
links_made() { find "$c/users" -name "$1.lnk" 2>/dev/null | wc -l || true; }

# Our wizard through its pages, same clicks as NSIS's; the 20 MiB installation is then
# uninstalled through the registered command.
gui_ours() {  # gui_ours <payload> <round>
  if drive "inst-ours-$1" "$2" install-ours "C:\\bench\\$1\\Install.exe"; then
    n=$(links_made "Quillet Bench")
    [ "$n" = 3 ] || note "round $2: our wizard made $n shortcuts instead of 3"
    if [ "$1" = p20 ]; then uninstall_ours "$2"; fi
  fi
}
gui_nsis() {  # gui_nsis <payload> <round>
  if drive "inst-nsis-$1" "$2" install-nsis "C:\\bench\\nsis\\mui2-stored-$1.exe"; then
    n=$(links_made "Quillet Bench NSIS")
    [ "$n" = 3 ] || note "round $2: the NSIS wizard made $n shortcuts instead of 3"
    if [ "$1" = p20 ]; then
      drive uninst-nsis "$2" uninstall-nsis '"C:\Program Files\Quillet Bench NSIS\uninst.exe"' \
        'C:\Program Files\Quillet Bench NSIS' "${nsis_files[@]}"
    fi
  fi
}

# Quiet, as a deployment tool starts them: no window, no click, the folder on the command line.
# Ours: /quiet /DIR= to its exit; then the registered QuietUninstallString, whose process waits
# for the copy that does the work, to its exit (Install.exe itself may go a moment later).
# NSIS: /S /D= to its exit; its uninstaller's first process ends at once, so until its files are
# gone.
# A program without the quiet road shows its wizard and is ended by the driver's timeout, five
# minutes on: when the first try fails, no other is made.
quiet_road=""
quiet_ours() {  # quiet_ours <round>
  local dirw='C:\Program Files\Quillet Bench' f
  [ "$quiet_road" != failed ] || return 1
  drive quiet-ours "$1" run "\"C:\\bench\\p200\\Install.exe\" /quiet /DIR=\"$dirw\"" ||
    { [ -n "$quiet_road" ] || { quiet_road=failed; note "our quiet road failed: not tried again"; }; return 1; }
  quiet_road=works
  for f in "${ours_files[@]}"; do
    [ -f "$ours_dir/$f" ] || { note "round $1: the quiet installation left out $f"; return 1; }
  done
  drive quiet-uninst-ours "$1" run "\"$dirw\\Install.exe\" -z /quiet" || return 1
  for f in "${ours_files[@]}"; do
    [ "$f" = Install.exe ] || [ ! -e "$ours_dir/$f" ] ||
      { note "round $1: $f still there when the quiet uninstallation had ended"; return 1; }
  done
}
quiet_nsis() {  # quiet_nsis <round>
  local dirw='C:\Program Files\Quillet Bench NSIS'
  drive quiet-nsis "$1" run "C:\\bench\\nsis\\mui2-stored-p200.exe /S /D=$dirw" || return 1
  drive quiet-uninst-nsis "$1" until-gone "\"$dirw\\uninst.exe\" /S" "$dirw" "${nsis_files[@]}"
}

if [ -n "$wine_ok" ]; then
  # Unscrambling in the 32-bit build, before the rounds (nothing else of ours runs meanwhile).
  say "unscrambling against memcpy, i686 build under Wine"
  line=$(wine "$c/bench/unscramble_i686.exe" "$micro_reps" 2>>"$log" | tr -d '\r' | grep 'gbs=' | tail -1) || true
  echo "unscramble-i686 1 ${line:-error=no_output}" >>"$raw"
  for r in $(seq "$runs"); do
    say "round $r of $runs"
    clean_installs
    # launch to first page: ours, NSIS and the bare GUI programs, alternately
    for _ in $(seq "$first_reps"); do
      drive first-ours-small "$r" first-page ours 'C:\bench\small\Install.exe' || true
      drive first-nsis-small "$r" first-page nsis 'C:\bench\nsis\mui2-stored-small.exe' || true
      drive first-bare "$r" first-page ours 'C:\bench\bare_gui.exe' || true
      drive first-bare-themed "$r" first-page ours 'C:\bench\bare_gui_themed.exe' || true
    done
    drive first-ours-p200 "$r" first-page ours 'C:\bench\p200\Install.exe' || true
    drive first-nsis-p200 "$r" first-page nsis 'C:\bench\nsis\mui2-stored-p200.exe' || true
    for p in p20 p200; do
      # Both wizards through their pages, same clicks, the 20 MiB installations then uninstalled
      # through their uninstallers' pages. Which goes first alternates from round to round: the
      # one that follows finds memory and page cache as the other's exit left them (at 200 MiB,
      # 200 MiB just freed and 200 MiB of files just written), and on this virtual machine the
      # time to write 200 MiB varies several times over with what ran just before; so neither
      # always runs in that place.
      clean_installs
      if [ $((r % 2)) = 1 ]; then
        gui_ours $p "$r" || true; gui_nsis $p "$r" || true
      else
        gui_nsis $p "$r" || true; gui_ours $p "$r" || true
      fi
      # The deployment tools' road at 200 MiB: quiet installation into a named folder, launch to
      # exit, then quiet uninstallation, ours and NSIS's alternately as the wizards are.
      if [ $p = p200 ]; then
        clean_installs
        if [ $((r % 2)) = 1 ]; then quiet_ours "$r" || true; quiet_nsis "$r" || true
        else quiet_nsis "$r" || true; quiet_ours "$r" || true; fi
      fi
      # NSIS silent, the second row: no window, no page, no click.
      clean_installs
      if drive "sil-nsis-$p" "$r" run "C:\\bench\\nsis\\mui2-stored-$p.exe /S" && [ $p = p20 ]; then
        drive sil-uninst-nsis "$r" until-gone '"C:\Program Files\Quillet Bench NSIS\uninst.exe" /S' \
          'C:\Program Files\Quillet Bench NSIS' "${nsis_files[@]}" || true
      fi
      clean_installs
      drive "sil-nsisz-$p" "$r" run "C:\\bench\\nsis\\mui2-zlib-$p.exe /S" || true
      clean_installs
      linux_cp "$p" "$r"
      mkdir -p "$c/bench/cpdst"
      drive "copy-$p" "$r" run "cmd /c copy /y /b C:\\bench\\src-$p\\*.* C:\\bench\\cpdst\\ >NUL" || true
      clean_installs
    done
  done
  # Where the time goes, from the launch to the first page and from the EXECUTE click to the
  # completion page: a few more launches of the small package and of the bare themed program,
  # and installations of 200 MiB, traced by Wine. Relay tracing
  # prints, with its millisecond timestamp, each call of the listed functions and each message a
  # window procedure receives; the driver's marks land in the same log (bench/trace_first.py and
  # bench/trace_work.py make the tables).
  prof_runs=${QB_PROFILE_RUNS:-5}
  if [ "$prof_runs" -gt 0 ]; then
    say "step profile: $prof_runs traced first pages, bare programs and installations of 200 MiB"
    relay='ntdll.NtCreateFile;ntdll.NtWriteFile;ntdll.NtClose;ntdll.NtCreateUserProcess;ntdll.LdrLoadDll'
    relay+=';user32.SetCursor;user32.ShowWindow;user32.UpdateWindow;user32.BeginPaint;user32.EndPaint'
    relay+=';user32.GetMessageA;user32.RegisterClassA;user32.CreateWindowExA;user32.CreateDialogParamA'
    relay+=';user32.LoadAcceleratorsA;comctl32.InitCommonControls;shell32.SHGetSpecialFolderPathA'
    relay+=';ole32.CoInitialize;combase.CoCreateInstance;combase.CoUninitialize'
    relay+=';shell32.SHGetSpecialFolderLocation;shell32.SHGetPathFromIDListA'
    relay+=';KERNEL32.GetPrivateProfileStringA;KERNEL32.WritePrivateProfileStringA;KERNEL32.CopyFileA'
    relay+=';advapi32.RegCreateKeyExA;advapi32.RegSetValueExA;advapi32.RegCloseKey'
    wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d "$relay" /f >/dev/null 2>&1 ||
      note "relay trace not set up"
    rm -f "$bdir"/trace-*.log
    traced() {  # traced <log> <driver args...>
      local out=$1; shift
      sleep 0.2
      timeout -k 5 600 env LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 QB_MARKS=1 \
        WINEDEBUG=+timestamp,+pid,+relay,+debugstr wine "$c/bench/bench_driver.exe" "$@" 2>"$out" | tr -d '\r' ||
        true  # a failed run leaves a log the profile scripts leave out
    }
    for k in $(seq "$prof_runs"); do
      traced "$bdir/trace-first-ours-$k.log" first-page ours 'C:\bench\small\Install.exe' >/dev/null
      traced "$bdir/trace-first-bare-$k.log" first-page ours 'C:\bench\bare_gui_themed.exe' >/dev/null
    done
    python3 "$here/trace_first.py" --ours "$bdir"/trace-first-ours-*.log --bare "$bdir"/trace-first-bare-*.log \
      >"$bdir/profile_first.md" 2>>"$log" || note "first-page profile failed (see $log)"
    for k in $(seq "$prof_runs"); do
      clean_installs
      sleep 0.2
      timeout -k 5 600 env LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 QB_MARKS=1 \
        WINEDEBUG=+timestamp,+pid,+relay,+debugstr wine "$c/bench/bench_driver.exe" install-ours \
        'C:\bench\p200\Install.exe' 2>"$bdir/trace-work-$k.log" | tr -d '\r' | sed "s/^/prof-work $k /" >>"$raw" ||
        true
    done
    clean_installs
    wine reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f >/dev/null 2>&1 || true
    python3 "$here/trace_work.py" "$raw" "$bdir"/trace-work-*.log >"$bdir/profile_work.md" 2>>"$log" ||
      note "step profile failed (see $log)"
  fi
  wineserver -k >/dev/null 2>&1 || true
fi

printf 'load average at end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)" >>"$bdir/load.txt"
echo "elapsed $(( $(date +%s) - started ))" >>"$raw"

python3 "$here/report.py" "$bdir" >"$bdir/results.md"
mkdir -p "$here/results"
cp "$bdir/results.md" "$here/results/latest.md"
# The targets against NSIS as a picture, shown in the README above the table.
if python3 "$here/chart.py" "$bdir/results.md" "$bdir/ratios.png"; then
  cp "$bdir/ratios.png" "$here/results/ratios.png"
else
  echo "bench: the picture could not be drawn (ImageMagick's convert missing?)" >&2
fi
cat "$bdir/results.md"
