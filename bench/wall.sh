#!/usr/bin/env bash
# The largest setup package that installs under Wine, found by bisection over generated packages,
# for Install.exe as built (large-address aware) and for the same file with that flag cleared
# ("before"): every payload is held whole in memory, so the address space is the wall. Two walls
# each: one payload, and a sum of payloads.
#
# Usage: bench/wall.sh <build-dir>   (make bench-wall BUILD=<dir> builds the product first)
#   QW_RES=<MiB>          resolution of the bisection (default 16)
#   QW_BEFORE="<lo> <hi>" range for the exe without the flag, in MiB (default "512 2048")
#   QW_AFTER="<lo> <hi>"  range for the exe as built (default "1024 4095"; 4095 is the format's
#                         end: its offsets and sizes are 32-bit)
#   QW_ONLY=before|after  measure one of the two programs
#   QW_LAYOUTS="one split" the layouts measured (default both)
#
# Each package is the demo package padded (zeros after the files' own bytes) to the size tried.
# "one": quillet.exe carries nearly all of it, which asks the address space for one block of that
# size: the largest payload the installer holds. "split": quillet.exe, paxlib9x.dll and
# paxlibnt.dll carry a third each, which the address space may hold in separate free areas: the
# largest sum (the system's own mappings cut the space into such areas; a block never spans
# two). A size counts as installing when the wizard, driven by bench_driver as `make bench`
# drives it, reaches the completion page with no message box, and the registered uninstaller
# then removes every file. Needs free disk for the largest package tried and, for one that
# installs, its installed copy (about 5 GB); each is deleted after its try. The table goes to
# <build-dir>/bench/wall/results.md and bench/results/wall.md, every try to raw.txt beside it.
set -euo pipefail
# A size that does not install is a result of the bisection, not an error: the steps of a try
# that fail by design say so with "|| …"; anything else that fails ends the run.
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/bench
bdir=$build/bench
wdir=$bdir/wall
res=${QW_RES:-16}
read -r before_lo before_hi <<<"${QW_BEFORE:-512 2048}"
read -r after_lo after_hi <<<"${QW_AFTER:-1024 4095}"
started=$(date +%s)
mkdir -p "$wdir"
raw=$wdir/raw.txt
log=$wdir/run.log
: >"$raw"
: >"$log"
say() { printf 'bench-wall: %s\n' "$*" >&2; }

exe=$build/out/Install.exe
cabtool=$build/out/cabtool
[ -x "$cabtool" ] || cabtool=$build/native/tools/cabtool/cabtool
demo_bin=$build/win/demo
for f in "$exe" "$cabtool" "$demo_bin/quillet.exe"; do
  [ -e "$f" ] || { say "$f missing (make package BUILD=$build first)"; exit 1; }
done

say "building the timing driver"
{ cmake -S "$here" -B "$bdir/win" -G Ninja -DQB_KIND=win -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-win32.cmake" &&
    cmake --build "$bdir/win" --target bench_driver; } >>"$log" 2>&1 ||
  { say "the driver was not built (see $log)"; exit 1; }

# ---- the two programs: as built, and the same bytes with the flag cleared -----------------------

# laa <exe> [0|1]: prints the large-address-aware bit of the file header (0x0020 of its
# Characteristics); with a second argument, sets it to that value first.
laa() {
  python3 - "$@" <<'PY'
import struct, sys
path = sys.argv[1]
d = bytearray(open(path, "rb").read())
at = struct.unpack_from("<I", d, 0x3C)[0] + 4 + 18      # PE signature, then the file header
flags = struct.unpack_from("<H", d, at)[0]
if len(sys.argv) > 2:
    flags = (flags | 0x20) if sys.argv[2] == "1" else (flags & ~0x20)
    struct.pack_into("<H", d, at, flags)
    open(path, "wb").write(d)
print(1 if flags & 0x20 else 0)
PY
}
[ "$(laa "$exe")" = 1 ] || say "note: $exe is not large-address aware; 'after' measures it as it is"

# ---- Wine and X ------------------------------------------------------------------------------------

hold_pid=""
cleanup() {  # each step whatever became of the one before
  if [ -n "$hold_pid" ]; then kill "$hold_pid" 2>/dev/null || true; wait "$hold_pid" 2>/dev/null || true; fi
  ql_wine_stop
  ql_stop_xvfb || true
  rm -rf "${c:?}/wall" "$wdir"/pad[012]
}
# shellcheck disable=SC1091
source "$root/scripts/wine-env.sh" "$build" bench/wall-prefix >/dev/null 2>&1
say "fresh Wine prefix"
ql_fresh_prefix "$WINEPREFIX"
c=$WINEPREFIX/drive_c
trap cleanup EXIT
trap 'exit 130' INT TERM
ql_start_xvfb 171 || { say "no free X display"; exit 1; }
ql_wine_start
mkdir -p "$c/wall/before" "$c/wall/after"
cp "$bdir/win/bench_driver.exe" "$c/wall/bench_driver.exe"
cp "$exe" "$c/wall/after/Install.exe"
cp "$exe" "$c/wall/before/Install.exe"
laa "$c/wall/before/Install.exe" 0 >/dev/null
# The Wine desktop process stays for the whole run (see bench/run.sh).
wine "$c/wall/bench_driver.exe" hold </dev/null >/dev/null 2>&1 &
hold_pid=$!

# ---- packages ----------------------------------------------------------------------------------

# The demo manifest with the three programs taken from padded copies; the demo's own files beside it.
padded=(quillet.exe paxlib9x.dll paxlibnt.dll)
# shellcheck disable=SC2016  # ${PADn} is for cabtool to replace
sed -e 's#^quillet.exe *=.*#quillet.exe = ${PAD0}#' -e 's#^paxlib9x.dll *=.*#paxlib9x.dll = ${PAD1}#' \
  -e 's#^paxlibnt.dll *=.*#paxlibnt.dll = ${PAD2}#' "$root/demo/package.manifest" >"$wdir/package.manifest"
for f in Setup.ini Backup.ini licence; do ln -sfn "$root/demo/$f" "$wdir/$f"; done
largest=0
build_package() {  # build_package <one|split> <bytes of padding> <out.cab>; sets largest
  local i add third sets=()
  largest=0
  for i in 0 1 2; do
    third=$(($2 / 3))
    case $1 in
      one) add=$((i == 0 ? $2 : 0)) ;;
      *) add=$((i == 2 ? $2 - 2 * third : third)) ;;  # the last takes what is left
    esac
    cp "$demo_bin/${padded[$i]}" "$wdir/pad$i"
    truncate -s $(($(stat -c %s "$wdir/pad$i") + add)) "$wdir/pad$i"  # sparse: the zeros take no disk
    if [ "$(stat -c %s "$wdir/pad$i")" -gt "$largest" ]; then largest=$(stat -c %s "$wdir/pad$i"); fi
    sets+=(--set "PAD$i=$wdir/pad$i")
  done
  local rc=0
  "$cabtool" build "$wdir/package.manifest" "$3" --set "BIN=$demo_bin" "${sets[@]}" >>"$log" 2>&1 || rc=$?
  rm -f "$wdir"/pad[012]
  return $rc
}
# The package's size without padding gives the padding for any size asked.
build_package one 0 "$wdir/base.cab" || { say "the demo package was not built (see $log)"; exit 1; }
base=$(stat -c %s "$wdir/base.cab")
rm -f "$wdir/base.cab"
# What the installer holds on an English system: the five common payloads, the English library
# and licence.
held0=$(cat "$demo_bin/quillet.exe" "$root/demo/Setup.ini" "$demo_bin/paxlib9x.dll" "$demo_bin/paxlibnt.dll" \
  "$root/demo/Backup.ini" "$demo_bin/lang/en/quillet.dll" "$root/demo/licence/en.rtf" | wc -c)

dirw='C:\Program Files\Quillet'
dir_unix="$c/Program Files/Quillet"
# shellcheck disable=SC2206  # the list is words without blanks
files=($ql_installed_files)

drive() {  # drive <driver args...>: the driver's one line of figures, or error=...
  local line
  sleep 0.2
  # A package too large for the installer ends the driver with an error, or with no line at all.
  line=$(timeout -k 5 900 env LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 wine "$c/wall/bench_driver.exe" "$@" 2>>"$log" |
    tr -d '\r' | grep -E '(_ms|error)=' | tail -1) || true
  printf '%s' "${line:-error=no_output}"
}

# try <before|after> <one|split> <MiB>: 0 when a package of that size installs and uninstalls.
# One line of raw.txt: program, layout, MiB, bytes held, bytes of the largest payload, ok|fail,
# the install figures | the uninstall figures.
try() {
  local kind=$1 layout=$2 mib=$3 size held cab inst uninst verdict=fail
  size=$((mib * 1048576))
  held=$((size - base + held0))
  cab=$c/wall/$kind/Install.cab
  say "$kind, $layout: $mib MiB"
  rm -rf "$dir_unix"
  if ! build_package "$layout" $((size - base)) "$cab"; then
    echo "$kind $layout $mib $held $largest fail error=package_not_built" >>"$raw"; rm -f "$cab"; return 1
  fi
  inst=$(drive install-ours "C:\\wall\\$kind\\Install.exe")
  uninst="-"
  case $inst in
    *error=*) ;;
    *)
      uninst=$(drive uninstall-ours z "\"$dirw\\Install.exe\" -z" "$dirw" "${files[@]}")
      case $uninst in *error=*) ;; *) verdict=ok ;; esac ;;
  esac
  echo "$kind $layout $mib $held $largest $verdict $inst | $uninst" >>"$raw"
  rm -f "$cab"
  rm -rf "$dir_unix"
  # What a try that did not uninstall may have left; after one that did, there is nothing.
  find "$c/users" -name 'Quillet.lnk' -delete 2>/dev/null || true
  wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet' /f >/dev/null 2>&1 || true
  [ $verdict = ok ]
}

# bisect <kind> <layout> <lo> <hi>: the largest size in [lo, hi] that installs, to within res
# MiB; lo and hi themselves are tried first.
bisect() {
  local kind=$1 layout=$2 lo=$3 hi=$4 mid
  if ! try "$kind" "$layout" "$lo"; then echo "$kind $layout result below $lo" >>"$raw"; return; fi
  if try "$kind" "$layout" "$hi"; then echo "$kind $layout result at-least $hi" >>"$raw"; return; fi
  while [ $((hi - lo)) -gt "$res" ]; do
    mid=$(((lo + hi) / 2 / res * res))
    if [ "$mid" -le "$lo" ]; then mid=$((lo + res)); fi
    if try "$kind" "$layout" "$mid"; then lo=$mid; else hi=$mid; fi
  done
  echo "$kind $layout result $lo $hi" >>"$raw"
}

layouts=${QW_LAYOUTS:-one split}
printf 'command make bench-wall (bench/wall.sh), QW_RES=%s QW_BEFORE="%s %s" QW_AFTER="%s %s" QW_LAYOUTS="%s"\n' \
  "$res" "$before_lo" "$before_hi" "$after_lo" "$after_hi" "$layouts" >>"$raw"
printf 'machine %s, %s GiB RAM, %s\n' "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" \
  "$(awk '/MemTotal/ {printf "%.0f", $2 / 1048576}' /proc/meminfo)" "$(wine --version 2>/dev/null)" >>"$raw"
for layout in $layouts; do
  [ "${QW_ONLY:-}" = after ] || bisect before "$layout" "$before_lo" "$before_hi"
  [ "${QW_ONLY:-}" = before ] || bisect after "$layout" "$after_lo" "$after_hi"
done
echo "elapsed $(($(date +%s) - started))" >>"$raw"

python3 "$here/wall_report.py" "$raw" >"$wdir/results.md"
mkdir -p "$here/results"
cp "$wdir/results.md" "$here/results/wall.md"
cat "$wdir/results.md"
