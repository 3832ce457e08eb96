#!/usr/bin/env bash
# Round trip of the package builder: build -> verify -> extract gives back the input bytes, and
# damaged packages, bad inputs and bad usage are refused with the documented exit codes.
set -u
tool=${1:?cabtool path}
work=${2:?work folder}
rm -rf "$work"; mkdir -p "$work/in/sub dir" "$work/out"
cd "$work"
fails=0
check() {  # check <description> <expected exit> <command...>
  local what=$1 want=$2; shift 2
  "$@" >cmd.out 2>cmd.err; local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat cmd.out cmd.err; fails=$((fails+1))
  fi
}
expect_err() {  # expect_err <description> <text>
  grep -q -- "$2" cmd.err || { echo "FAIL: $1: stderr lacks '$2'"; cat cmd.err; fails=$((fails+1)); }
}

# Inputs: a payload larger than one 64 KiB chunk, all 256 byte values, a path with a blank,
# and one file named by two languages (stored once).
head -c 200000 /dev/urandom > in/app.exe
printf '[OTHER]\r\nFOLDERNAME=Quillet\r\n' > in/Setup.ini
for i in $(seq 0 255); do printf "\\x$(printf %02x "$i")"; done > "in/sub dir/9x.dll"
printf 'nt' > in/nt.dll
printf '[BACKUP]\r\n' > in/Backup.ini
printf 'en-lib' > in/en.dll; printf '{\\rtf1 en}' > in/en.rtf
printf 'cn-lib' > in/cn.dll; printf '{\\rtf1 cn}' > in/cn.rtf
cat > in/pkg.manifest <<'M'
# test package
scramble = 0x12345678
quillet.exe = app.exe
Setup.ini = Setup.ini
paxlib9x.dll = sub dir/9x.dll
paxlibnt.dll = ${EXTRA}/nt.dll
Backup.ini = Backup.ini
[language English]
langid = 9
library = en.dll
licence = en.rtf
[language Chinese]
codepage = 936
library = cn.dll
licence = cn.rtf
[language English again]
langid = 0x10
library = en.dll
licence = en.rtf
M

check "build" 0 "$tool" build in/pkg.manifest out/a.cab --set "EXTRA=$work/in"
check "build twice" 0 "$tool" build in/pkg.manifest out/b.cab --set "EXTRA=$work/in"
cmp -s out/a.cab out/b.cab || { echo "FAIL: output not deterministic"; fails=$((fails+1)); }
check "verify" 0 "$tool" verify out/a.cab
check "extract all" 0 "$tool" extract out/a.cab out/x
cmp -s in/app.exe out/x/quillet.exe && cmp -s in/Setup.ini out/x/Setup.ini &&
  cmp -s "in/sub dir/9x.dll" out/x/paxlib9x.dll && cmp -s in/nt.dll out/x/paxlibnt.dll &&
  cmp -s in/Backup.ini out/x/Backup.ini &&
  cmp -s in/en.dll out/x/entry0-id9/quillet.dll && cmp -s in/en.rtf out/x/entry0-id9/licence.rtf &&
  cmp -s in/cn.dll out/x/entry1-cp936/quillet.dll && cmp -s in/cn.rtf out/x/entry1-cp936/licence.rtf ||
  { echo "FAIL: extracted bytes differ from the inputs"; fails=$((fails+1)); }
# Scrambled on disk: the random payload must not appear in plain.
if cmp -s <(tail -c 200000 out/a.cab | head -c 64) <(head -c 64 in/app.exe); then
  echo "FAIL: payload stored in plain"; fails=$((fails+1)); fi
# The repeated file is stored once: 48 + 3*24 + the distinct inputs.
want=$((48 + 72 + $(cat in/app.exe in/Setup.ini "in/sub dir/9x.dll" in/nt.dll in/Backup.ini in/en.dll in/en.rtf in/cn.dll in/cn.rtf | wc -c)))
[ "$(wc -c < out/a.cab)" = "$want" ] || { echo "FAIL: size $(wc -c < out/a.cab), expected $want"; fails=$((fails+1)); }

check "extract zh-CN" 0 "$tool" extract out/a.cab out/cn --lcid 0x0804 --acp 936
cmp -s in/cn.dll out/cn/quillet.dll || { echo "FAIL: zh-CN library"; fails=$((fails+1)); }
check "list ja" 0 "$tool" list out/a.cab --lcid 0x0411 --acp 932
grep -q 'entry 0 by fallback' cmd.out || { echo "FAIL: ja should fall back to entry 0"; cat cmd.out; fails=$((fails+1)); }
check "list de" 0 "$tool" list out/a.cab --lcid 0x0410 --acp 1252
grep -q 'entry 2 by first' cmd.out || { echo "FAIL: langid 16 should pick entry 2"; cat cmd.out; fails=$((fails+1)); }

# Damaged packages: one byte short puts the last payload beyond the end.
head -c $((want - 1)) out/a.cab > out/short.cab
check "verify short" 1 "$tool" verify out/short.cab
expect_err "verify short" "beyond the file end"
head -c 47 out/a.cab > out/47.cab
check "verify 47 bytes" 1 "$tool" verify out/47.cab
expect_err "verify 47 bytes" "shorter than the 48-byte header"
check "extract damaged" 1 "$tool" extract out/short.cab out/bad
check "verify missing" 1 "$tool" verify out/none.cab

# Bad inputs are named.
: > in/empty.dll
sed 's#^library = cn.dll#library = empty.dll#' in/pkg.manifest > in/empty.manifest
check "build with empty input" 1 "$tool" build in/empty.manifest out/e.cab --set "EXTRA=$work/in"
expect_err "build with empty input" "empty.dll"
[ ! -e out/e.cab ] || { echo "FAIL: a failed build left an output"; fails=$((fails+1)); }
check "build with undefined variable" 1 "$tool" build in/pkg.manifest out/e.cab
expect_err "build with undefined variable" "EXTRA"
sed 's#^Backup.ini = Backup.ini#Backup.ini = nothere.ini#' in/pkg.manifest > in/missing.manifest
check "build with missing input" 1 "$tool" build in/missing.manifest out/e.cab --set "EXTRA=$work/in"
expect_err "build with missing input" "nothere.ini"

# Usage.
check "no command" 2 "$tool"
check "unknown command" 2 "$tool" frobnicate
check "lcid without acp" 2 "$tool" list out/a.cab --lcid 9
check "help" 0 "$tool" --help

if [ $fails -eq 0 ]; then echo "cabtool round trip: all checks passed"; exit 0; fi
echo "cabtool round trip: $fails checks failed"; exit 1
