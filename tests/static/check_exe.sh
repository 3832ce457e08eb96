#!/usr/bin/env bash
# Static checks of the built Install.exe: a 32-bit GUI program that needs no DLL beyond the
# system's, and whose every imported function exists on Windows 98 SE and Windows 2000 (newer
# functions may only be reached through GetProcAddress, since Wine does not refuse them).
set -euo pipefail
exe=${1:?path to Install.exe}
here=$(cd "$(dirname "$0")" && pwd)
list="$here/win98se-win2000-imports.txt"
objdump=i686-w64-mingw32-objdump
fail=0
dump=$($objdump -p "$exe") || { echo "cannot read $exe"; exit 1; }

grep -q 'file format pei-i386' <<<"$dump" || { echo "not a 32-bit PE: $exe"; fail=1; }
grep -qE '^Subsystem\s+0*2\b' <<<"$dump" || { echo "not a GUI subsystem program"; fail=1; }
# Every payload is held whole in memory: without the flag the process has 2 GB of address
# space on 64-bit Windows instead of 4 GB, and the largest package that installs is far smaller.
laa=", large-address aware"
grep -qE '^\s+large address aware$' <<<"$dump" || { echo "not marked large-address aware"; laa=""; fail=1; }

# DLLs: only those that ship with every supported Windows.
allowed_dlls='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|COMDLG32|COMCTL32|MSVCRT)\.DLL$'
dlls=$(awk '/DLL Name:/ {print toupper($3)}' <<<"$dump" | sort -u)
for d in $dlls; do
  if ! grep -qE "$allowed_dlls" <<<"$d"; then echo "imports a DLL that is not a core system DLL: $d"; fail=1; fi
done

# Functions: every import must be in our list of functions known on both systems.
imports=$(awk '
  /DLL Name:/ {dll=toupper($3); next}
  /^\s*$/ {next}
  dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 3 && $2 ~ /^[0-9]+$/ && $3 !~ /^0+$/ {print dll ":" $3}
  /^\s*The Export Tables/ {dll=""}
' <<<"$dump" | sort -u)
known=$(grep -vE '^\s*(#|$)' "$list" | awk '{print toupper($1)}' | sort -u)
count=0
while IFS= read -r imp; do
  [ -z "$imp" ] && continue
  count=$((count+1))
  key=$(tr '[:lower:]' '[:upper:]' <<<"$imp")
  if ! grep -qxF "$key" <<<"$known"; then echo "import not known on Windows 98 SE and 2000: $imp"; fail=1; fi
done <<<"$imports"
# Delay-loaded libraries (src/app/delayload/<dll>.def): loaded at their first call, so that a
# process that never needs them does not start them. A direct import of one would bring it back
# at every start (a function used but missing from the .def file is linked that way), and each
# function named in a .def file must be known on both systems like any import.
delaydir="$here/../../src/app/delayload"
delayed=0
for def in "$delaydir"/*.def; do
  [ -f "$def" ] || continue
  lib=$(awk 'toupper($1)=="LIBRARY" {print toupper($2)}' "$def")
  if grep -qxF "$lib" <<<"$dlls"; then
    echo "imports $lib directly: it is to be delay-loaded (add the function to $(basename "$def"))"; fail=1
  fi
  # shellcheck disable=SC2013  # one function name per line, no blanks in them
  for fn in $(awk '/^EXPORTS/ {on=1; next} on && NF {sub(/@[0-9]+$/, "", $1); print $1}' "$def"); do
    delayed=$((delayed+1))
    key=$(tr '[:lower:]' '[:upper:]' <<<"$lib:$fn")
    if ! grep -qxF "$key" <<<"$known"; then echo "delay import not known on Windows 98 SE and 2000: $lib:$fn"; fail=1; fi
  done
done
# Seven languages, the installer and the uninstaller in one download of at most 67 KiB; the
# version resource alone may take it to 68 KiB. Its 700 bytes (776 in the resource section
# with their directory entries) cross a 512-byte file boundary and cost 1,024 bytes of file, so
# the rest of the program is measured without them: the file as it would be without the
# version resource must stay within 67 KiB. (The limit was 64 KiB; the 3 KiB more are spent on
# clarity and speed where a 512-byte step buys it: docs/release.md says what each bought.)
limit=68608 limit_with_version=69632
size=$(wc -c <"$exe")
# version_cost: the bytes of file that the version resource (type 16) takes, its data and
# directory entries, rounded to the file alignment as the resource section is.
version_cost=$(python3 - "$exe" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", d, 0x3C)[0]
nsec, optsize = struct.unpack_from("<H", d, pe + 6)[0], struct.unpack_from("<H", d, pe + 20)[0]
opt = pe + 24
falign = struct.unpack_from("<I", d, opt + 36)[0]
rva = struct.unpack_from("<I", d, opt + 96 + 2 * 8)[0]
for i in range(nsec):
    vsize, va, raw, ptr = struct.unpack_from("<IIII", d, opt + optsize + 40 * i + 8)
    if va <= rva < va + max(vsize, raw):
        break
else:
    print(0); sys.exit()
at = lambda r: ptr + r - va                       # file offset of a section address
def entries(off):                                 # (id, offset) of one resource directory
    n = sum(struct.unpack_from("<HH", d, at(rva) + off + 12))
    return [struct.unpack_from("<II", d, at(rva) + off + 16 + 8 * k) for k in range(n)]
cost = 0
for tid, toff in entries(0):
    if tid != 16:
        continue
    cost += 8 + 16                                # its entry in the root, its directory
    for _, noff in entries(toff & 0x7FFFFFFF):
        cost += 8 + 16
        for _, loff in entries(noff & 0x7FFFFFFF):
            size = struct.unpack_from("<I", d, at(rva) + loff + 4)[0]
            cost += 8 + 16 + (size + 7) // 8 * 8
up = lambda n: (n + falign - 1) // falign * falign
print(up(vsize) - up(vsize - cost))
PY
) || { echo "cannot read the resource section"; version_cost=0; fail=1; }
# A signed file carries its certificate table at its end, where the security directory (whose
# address is a file offset) says. The limit is on the program as built, before signing.
read -r sec_off sec_size < <(awk '$1 == "Entry" && $2 == 4 {print "0x" $3, "0x" $4}' <<<"$dump")
signed=""
if [ -n "${sec_size:-}" ] && [ $((sec_size)) -ne 0 ]; then
  if [ $((sec_off + sec_size)) -ne "$size" ]; then
    echo "the certificate table ($((sec_off))+$((sec_size))) does not end the file ($size bytes)"; fail=1
  fi
  signed=", signed: $((sec_size)) bytes of certificate table after $((sec_off)) bytes of program"
  size=$((sec_off))
fi
if [ $((size - version_cost)) -gt "$limit" ]; then
  echo "Install.exe is $((size - version_cost)) bytes without its version resource, over 67 KiB"; fail=1
fi
if [ "$size" -gt "$limit_with_version" ]; then echo "Install.exe is $size bytes, over 68 KiB"; fail=1; fi
echo "$exe: $size bytes$signed$laa ($version_cost of them for the version resource), $(wc -w <<<"$dlls") DLLs, $count imported and $delayed delay-loaded functions checked"
exit $fail
