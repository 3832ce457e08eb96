#!/usr/bin/env bash
# The largest setup package that installs under Wine, found by bisection over generated packages,
# for Install.exe as built (large-address aware) and for the same file with that flag cleared
# ("before"): every payload is held whole in memory, so the address space is the wall.
#
# Usage: bench/wall.sh <build-dir>   (make bench-wall BUILD=<dir> builds the product first)
#   QW_RES=<MiB>          resolution of the bisection (default 32)
#   QW_BEFORE="<lo> <hi>" range for the exe without the flag, in MiB (default "512 2048")
#   QW_AFTER="<lo> <hi>"  range for the exe as built (default "1024 4095"; 4095 is the format's
#                         end: its offsets and sizes are 32-bit)
#   QW_ONLY=before|after  measure one of the two
#
# Each package is the demo package with quillet.exe padded (zeros after its own bytes) so that
# the file has the size tried: one payload carries nearly all of it, which asks the address
# space for one block of that size, the hardest case for a sum of payloads. A size counts as
# installing when the wizard, driven by bench_driver like `make bench` drives it, reaches the
# completion page with no message box, and the registered uninstaller then removes every file.
# Needs about 2.2 times the largest size tried of free disk (package and installed copy); each
# package and installation is deleted after its try. The table goes to
# <build-dir>/bench/wall/results.md and bench/results/wall.md, every try to raw.txt beside it.
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/bench
bdir=$build/bench
wdir=$bdir/wall
res=${QW_RES:-32}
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
cleanup() {
  if [ -n "$hold_pid" ]; then kill "$hold_pid" 2>/dev/null; wait "$hold_pid" 2>/dev/null; fi
  ql_wine_stop
  ql_stop_xvfb
  rm -rf "${c:?}/wall" "$wdir/pad.exe"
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

# The demo manifest with quillet.exe taken from the padded copy; the demo's own files beside it.
# shellcheck disable=SC2016  # ${PAD} is for cabtool to replace
sed 's#^quillet.exe *=.*#quillet.exe = ${PAD}#' "$root/demo/package.manifest" >"$wdir/package.manifest"
for f in Setup.ini Backup.ini licence; do ln -sfn "$root/demo/$f" "$wdir/$f"; done
build_package() {  # build_package <quillet.exe size> <out.cab>
  cp "$demo_bin/quillet.exe" "$wdir/pad.exe"
  truncate -s "$1" "$wdir/pad.exe"  # sparse: the zeros take no disk
  "$cabtool" build "$wdir/package.manifest" "$2" --set "BIN=$demo_bin" --set "PAD=$wdir/pad.exe" >>"$log" 2>&1
}
# The package's size without padding gives the padding for any size asked.
build_package "$(stat -c %s "$demo_bin/quillet.exe")" "$wdir/base.cab" || { say "the demo package was not built (see $log)"; exit 1; }
base=$(stat -c %s "$wdir/base.cab")
rm -f "$wdir/base.cab"
# What the installer holds on an English system besides quillet.exe: the other common payloads,
# the English library and licence.
others=$(cat "$root/demo/Setup.ini" "$demo_bin/paxlib9x.dll" "$demo_bin/paxlibnt.dll" "$root/demo/Backup.ini" \
  "$demo_bin/lang/en/quillet.dll" "$root/demo/licence/en.rtf" | wc -c)
q0=$(stat -c %s "$demo_bin/quillet.exe")

dirw='C:\Program Files\Quillet'
dir_unix="$c/Program Files/Quillet"
# shellcheck disable=SC2206  # the list is words without blanks
files=($ql_installed_files)

drive() {  # drive <driver args...>: the driver's one line of figures, or error=...
  local line
  sleep 0.2
  line=$(timeout -k 5 900 env LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 wine "$c/wall/bench_driver.exe" "$@" 2>>"$log" |
    tr -d '\r' | grep -E '(_ms|error)=' | tail -1)
  printf '%s' "${line:-error=no_output}"
}

# try <before|after> <MiB>: 0 when a package of that size installs and uninstalls. One line of
# raw.txt: kind, MiB, bytes held, ok|fail, the install figures, the uninstall figures.
try() {
  local kind=$1 mib=$2 size held cab inst uninst verdict=fail
  size=$((mib * 1048576))
  held=$((size - base + q0 + others))
  cab=$c/wall/$kind/Install.cab
  say "$kind: $mib MiB"
  rm -rf "$dir_unix"
  if ! build_package $((q0 + size - base)) "$cab"; then
    echo "$kind $mib $held fail error=package_not_built" >>"$raw"; rm -f "$cab"; return 1
  fi
  rm -f "$wdir/pad.exe"
  inst=$(drive install-ours "C:\\wall\\$kind\\Install.exe")
  uninst="-"
  case $inst in
    *error=*) ;;
    *)
      uninst=$(drive uninstall-ours z "\"$dirw\\Install.exe\" -z" "$dirw" "${files[@]}")
      case $uninst in *error=*) ;; *) verdict=ok ;; esac ;;
  esac
  echo "$kind $mib $held $verdict $inst | $uninst" >>"$raw"
  rm -f "$cab"
  rm -rf "$dir_unix"
  find "$c/users" -name 'Quillet.lnk' -delete 2>/dev/null
  wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet' /f >/dev/null 2>&1
  [ $verdict = ok ]
}

# bisect <kind> <lo> <hi>: the largest size in [lo, hi] that installs, to within res MiB; lo
# and hi themselves are tried first.
bisect() {
  local kind=$1 lo=$2 hi=$3 mid
  if ! try "$kind" "$lo"; then echo "$kind result below $lo" >>"$raw"; return; fi
  if try "$kind" "$hi"; then echo "$kind result at-least $hi" >>"$raw"; return; fi
  while [ $((hi - lo)) -gt "$res" ]; do
    mid=$(((lo + hi) / 2 / res * res))
    [ "$mid" -le "$lo" ] && mid=$((lo + res))
    if try "$kind" "$mid"; then lo=$mid; else hi=$mid; fi
  done
  echo "$kind result $lo $hi" >>"$raw"
}

printf 'command make bench-wall (bench/wall.sh), QW_RES=%s QW_BEFORE="%s %s" QW_AFTER="%s %s"\n' \
  "$res" "$before_lo" "$before_hi" "$after_lo" "$after_hi" >>"$raw"
printf 'machine %s, %s GiB RAM, %s\n' "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" \
  "$(awk '/MemTotal/ {printf "%.0f", $2 / 1048576}' /proc/meminfo)" "$(wine --version 2>/dev/null)" >>"$raw"
[ "${QW_ONLY:-}" = after ] || bisect before "$before_lo" "$before_hi"
[ "${QW_ONLY:-}" = before ] || bisect after "$after_lo" "$after_hi"
echo "elapsed $(($(date +%s) - started))" >>"$raw"

python3 "$here/wall_report.py" "$raw" >"$wdir/results.md"
mkdir -p "$here/results"
cp "$wdir/results.md" "$here/results/wall.md"
cat "$wdir/results.md"
