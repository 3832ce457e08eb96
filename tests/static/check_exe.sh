#!/usr/bin/env bash
# Static checks of the built Install.exe: a 32-bit GUI program that needs no DLL beyond the
# system's, and whose every imported function exists on Windows 98 SE and Windows 2000 (newer
# functions may only be reached through GetProcAddress, since Wine does not refuse them).
set -u
exe=${1:?path to Install.exe}
here=$(cd "$(dirname "$0")" && pwd)
list="$here/win98se-win2000-imports.txt"
objdump=i686-w64-mingw32-objdump
fail=0
dump=$($objdump -p "$exe") || { echo "cannot read $exe"; exit 1; }

grep -q 'file format pei-i386' <<<"$dump" || { echo "not a 32-bit PE: $exe"; fail=1; }
grep -qE '^Subsystem\s+0*2\b' <<<"$dump" || { echo "not a GUI subsystem program"; fail=1; }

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
# Seven languages, the installer and the uninstaller in one download of at most 64 KiB.
size=$(wc -c <"$exe")
if [ "$size" -gt 65536 ]; then echo "Install.exe is $size bytes, over 64 KiB"; fail=1; fi
echo "$exe: $size bytes, $(wc -w <<<"$dlls") DLLs, $count imported and $delayed delay-loaded functions checked"
exit $fail
