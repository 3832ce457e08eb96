#!/usr/bin/env bash
# Round trip of the package builder: build -> verify -> extract gives back the input bytes, and
# damaged packages, bad inputs and bad usage are refused with the documented exit codes. Then
# verify's report: the names the installer derives, and one warning per spoiled input.
set -euo pipefail
tool=${1:?cabtool path}
work=${2:?work folder}
version=${3:-}   # the project version that --version must print
umount "$work/full" 2>/dev/null || true  # left by a run that was ended
rm -rf "$work"; mkdir -p "$work/in/sub dir" "$work/out/blocked/quillet.exe" "$work/full"
cd "$work"
# A disk with no room left, for the write failures: a small tmpfs, filled (needs root; those
# cases are skipped without it).
if mount -t tmpfs -o size=64k tmpfs full 2>/dev/null; then
  trap 'umount "$PWD/full"' EXIT; head -c 1M /dev/zero >full/fill 2>/dev/null || true
else echo "skipped: the write failures on a full disk (cannot mount a tmpfs)"; rmdir full; fi
fails=0
fail() {  # fail <what> [file...]: a failed check, with the files that show why
  echo "FAIL: $1"; shift; [ $# = 0 ] || cat "$@"; fails=$((fails+1))
}
check() {  # check <description> <expected exit> <command...>
  local what=$1 want=$2; shift 2
  local got=0
  "$@" >cmd.out 2>cmd.err || got=$?
  [ "$got" = "$want" ] || fail "$what: exit $got, expected $want" cmd.out cmd.err
}
expect_err() {  # expect_err <description> <text>
  grep -q -- "$2" cmd.err || fail "$1: stderr lacks '$2'" cmd.err
}

pe() {  # pe <machine> <optional header magic> <characteristics> <subsystem>: PE headers
  python3 - "$@" <<'P'
import struct, sys
machine, magic, flags, subsystem = (int(x, 0) for x in sys.argv[1:5])
dos = bytearray(64); dos[0:2] = b"MZ"; dos[0x3C:0x40] = struct.pack("<I", 64)
opt = bytearray(224); opt[0:2] = struct.pack("<H", magic); opt[68:70] = struct.pack("<H", subsystem)
sys.stdout.buffer.write(bytes(dos) + b"PE\0\0" +
                        struct.pack("<HHIIIHH", machine, 1, 0, 0, 0, 224, flags) + bytes(opt))
P
}
# ini <KEY=VALUE>...: [OTHER] with these and then a version and a publisher, which the keys
# given first override (the first of a key is the one read).
ini() { printf '[OTHER]\r\n'; for l; do printf '%s\r\n' "$l"; done; printf 'VERSION=0.9\r\nPUBLISHER=Q\r\n'; }

# Inputs: a payload larger than one 64 KiB chunk, all 256 byte values, a path with a blank,
# and one file named by two languages (stored once). The program, the language libraries, the
# licences and Setup.ini are what verify accepts without a warning.
{ pe 0x14C 0x10B 0x0102 2; head -c 200000 /dev/urandom; } > in/app.exe
ini FOLDERNAME=Quillet SOFTNAME=Quillet.exe > in/Setup.ini
for i in $(seq 0 255); do printf '%b' "\\x$(printf %02x "$i")"; done > "in/sub dir/9x.dll"
printf 'nt' > in/nt.dll
printf '[BACKUP]\r\n' > in/Backup.ini
{ pe 0x14C 0x10B 0x2102 2; printf 'en-lib'; } > in/en.dll; printf '{\\rtf1 en}' > in/en.rtf
{ pe 0x14C 0x10B 0x2102 2; printf 'cn-lib'; } > in/cn.dll; printf '{\\rtf1 cn}' > in/cn.rtf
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
# Options may stand anywhere among the file names, as getopt_long allows.
check "build twice" 0 "$tool" build --set "EXTRA=$work/in" in/pkg.manifest out/b.cab
cmp -s out/a.cab out/b.cab || fail "output not deterministic"
check "verify" 0 "$tool" verify out/a.cab
check "extract all" 0 "$tool" extract out/a.cab out/x
# shellcheck disable=SC2015  # the echo never fails, so the chain reads as if-then
cmp -s in/app.exe out/x/quillet.exe && cmp -s in/Setup.ini out/x/Setup.ini &&
  cmp -s "in/sub dir/9x.dll" out/x/paxlib9x.dll && cmp -s in/nt.dll out/x/paxlibnt.dll &&
  cmp -s in/Backup.ini out/x/Backup.ini &&
  cmp -s in/en.dll out/x/entry0-id9/quillet.dll && cmp -s in/en.rtf out/x/entry0-id9/licence.rtf &&
  cmp -s in/cn.dll out/x/entry1-cp936/quillet.dll && cmp -s in/cn.rtf out/x/entry1-cp936/licence.rtf ||
  fail "extracted bytes differ from the inputs"
# Scrambled on disk: the first payload, right after the header and three entries, is not plain.
! cmp -s <(tail -c +121 out/a.cab | head -c 64) <(head -c 64 in/app.exe) || fail "payload stored in plain"
# The repeated file is stored once: 48 + 3*24 + the distinct inputs.
want=$((48 + 72 + $(cat in/app.exe in/Setup.ini "in/sub dir/9x.dll" in/nt.dll in/Backup.ini in/en.dll in/en.rtf in/cn.dll in/cn.rtf | wc -c)))
[ "$(wc -c < out/a.cab)" = "$want" ] || fail "size $(wc -c < out/a.cab), expected $want"

# The manifest's version and publisher replace Setup.ini's own in their lines, the rest of it
# kept as it was.
# shellcheck disable=SC2016  # a sed script, not shell
sed 's/^scramble = .*/&\nversion = ${VERSION}\npublisher = Someone Else/' in/pkg.manifest > in/vp.manifest
check "build with version" 0 "$tool" build in/vp.manifest out/vp.cab --set "EXTRA=$work/in"
check "verify with version" 0 "$tool" verify --strict out/vp.cab
if ! grep -qx "version: $version" cmd.out || ! grep -qx 'publisher: Someone Else' cmd.out; then
  fail "verify lacks the manifest's version $version and publisher" cmd.out; fi
check "extract with version" 0 "$tool" extract out/vp.cab out/vp
if ! cmp -s out/vp/Setup.ini <(ini FOLDERNAME=Quillet SOFTNAME=Quillet.exe |
    sed "s/^VERSION=.*/VERSION=$version\r/; s/^PUBLISHER=.*/PUBLISHER=Someone Else\r/") ||
  [ -e out/vp.cab.ini.part ]; then
  echo "FAIL: Setup.ini with the manifest's values"; cat -A out/vp/Setup.ini; fails=$((fails+1)); fi

check "extract zh-CN" 0 "$tool" extract --lcid 0x0804 out/a.cab --acp=936 out/cn
cmp -s in/cn.dll out/cn/quillet.dll || fail "zh-CN library"
check "list ja" 0 "$tool" list --lcid=0x0411 --acp 932 out/a.cab
grep -q 'entry 0 by fallback' cmd.out || fail "ja should fall back to entry 0" cmd.out
check "list de" 0 "$tool" list out/a.cab --lcid 0x0410 --acp 1252
grep -q 'entry 2 by first' cmd.out || fail "langid 16 should pick entry 2" cmd.out

# Damaged packages, and packages that cannot be read or written out: a copy of the good one cut
# to a length (all: not cut) and patched (OFFSET=VALUE, 32 bits little-endian) | exit | a text
# printed | the command. The header has payloads 1-5 (offset, size) at 4-43, the language count
# at 44; entry I (selector, value, library, licence) lies at 48 + 24 I.
damages=(
  "$((want - 1))|1|ends at $want, beyond the file end $((want - 1))|verify out/d.cab"
  "$((want - 1))|1|beyond the file end|extract out/d.cab out/bad"
  '47|1|file of 47 bytes is shorter than the 48-byte header|verify out/d.cab'
  "all 40=0|1|payload 5 (Backup.ini) at offset $((120 + $(cat in/app.exe in/Setup.ini in/*/9x.dll in/nt.dll | wc -c))), 0 bytes is empty|verify out/d.cab"
  '120 44=4|1|language table of 4 entries ends at 144, beyond the file end 120|verify out/d.cab'
  '120 44=4|0|(only 3 entries lie inside the file)|list out/d.cab --lcid 9 --acp 1252'
  '120 44=4|0|code page 1252: the table cannot be read|list out/d.cab --lcid 9 --acp 1252'
  'all 44=0|1|language count is 0: no language payloads|verify out/d.cab'
  'all 44=0|0|: no entry; none (no entry in the table)|list out/d.cab --lcid 9 --acp 1252'
  'all 52=7 100=7|0|: entry 2 by last entry (nothing matched)|list out/d.cab --lcid 0x411 --acp 932'
  'all 52=7 100=7|0|note: no English (langid 9) or code page 1200 entry|verify out/d.cab'
  'all|1|out/none.cab: cannot open|verify out/none.cab'  'all|1|cabtool: out: cannot open|verify out'
  'all|1|cannot get the file length|verify <(cat out/a.cab)'
  'all|1|out/blocked/quillet.exe: cannot create|extract out/d.cab out/blocked'
  'all|0|entry 0 by first pass|extract --lcid 9 --acp 1252 out/d.cab out/x'  # a folder that is there
  'all|1|full/x/quillet.exe: write failed|extract out/d.cab full/x'
  'all 8=10|1|full/y/quillet.exe: write failed|extract out/d.cab full/y'  # a payload the buffer holds
)
for c in "${damages[@]}"; do
  IFS='|' read -r patch want text cmd <<< "$c"
  [ -d full ] || [[ $cmd != *full/* ]] || continue
  read -r keep pokes <<< "$patch"
  if [ "$keep" = all ]; then cp out/a.cab out/d.cab; else head -c "$keep" out/a.cab > out/d.cab; fi
  for p in $pokes; do
    v=${p#*=}
    # shellcheck disable=SC2059  # the format is the four bytes as octal escapes
    printf "$(printf '\\%03o' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)))" |
      dd of=out/d.cab bs=1 seek="${p%=*}" conv=notrunc status=none
  done
  eval "check \"\$cmd (\$patch)\" \"\$want\" \"\$tool\" $cmd"  # eval: <(...) in a command
  grep -aqF -- "$text" cmd.out cmd.err || fail "$cmd ($patch): lacks '$text'" cmd.out cmd.err
done
# A file that could not be written whole is not left cut short.
if [ -e full/x/quillet.exe ] || [ -e full/y/quillet.exe ]; then fail "a failed extraction left its file"; fi

# Bad inputs are named.
: > in/empty.dll
sed 's#^library = cn.dll#library = empty.dll#' in/pkg.manifest > in/empty.manifest
check "build with empty input" 1 "$tool" build in/empty.manifest out/e.cab --set "EXTRA=$work/in"
expect_err "build with empty input" "empty.dll"
[ ! -e out/e.cab ] || fail "a failed build left an output"
check "build with undefined variable" 1 "$tool" build in/pkg.manifest out/e.cab
expect_err "build with undefined variable" "EXTRA"
sed 's#^Backup.ini = Backup.ini#Backup.ini = nothere.ini#' in/pkg.manifest > in/missing.manifest
check "build with missing input" 1 "$tool" build in/missing.manifest out/e.cab --set "EXTRA=$work/in"
expect_err "build with missing input" "nothere.ini"

# Spoiled manifests and failed builds, one fault each (a sed script over the good manifest | the
# exit expected | a text printed | the arguments, by default in/spoilt.manifest out/s.cab). A
# refusal names the manifest's line or the file; it leaves neither the package nor its .part. A
# package built is verified and listed. No scramble word: the default one; --scramble wins.
# shellcheck disable=SC2016  # sed scripts, not shell
spoils=(
  's/^scramble = .*/&\nflavour = mint/|1|spoilt.manifest:3: unknown key flavour (expected scramble'
  's/^langid = 9/&\nflavour = mint/|1|spoilt.manifest:10: unknown key flavour (expected langid'
  's/^# test package/[colour blue]/|1|unknown section [colour blue]'
  's/^Setup.ini = Setup.ini/&\n&/|1|Setup.ini given twice'   's/^Backup.ini = Backup.ini/Backup.ini =/|1|empty value for Backup.ini'
  's/^scramble = .*/scramble = 0xZZ/|1|bad scramble value 0xZZ'  's/^langid = 9/&\ncodepage = 1252/|1|more than one langid'
  '/^licence = cn.rtf/d|1|language Chinese needs'  '/^\[language/,$d|1|no [language] section'
  '/^Backup.ini = /d|1|no Backup.ini given'       's/^langid = 9/langid = abc/|1|bad number abc'
  's/^# test package/just words/|1|:1: expected KEY = VALUE'   's/^library = cn.dll/library = /|1|empty value for library'
  's/{EXTRA}/{EXTRA/|1|undefined variable ${EXTRA/nt.dll'  's/^scramble = .*/&\nversion = 1.x/|1|:3: bad version 1.x'
  '/^scramble = /d|0|scrambleWord 0x1F3C19E5 (scramble byte 0xA5)'
  '|0|scrambleWord 0x00000009|in/spoilt.manifest out/s.cab --scramble 9'
  '|2|bad --scramble 0xZZ|in/spoilt.manifest out/s.cab --scramble 0xZZ'
  '|2|bad --set EXTRA (expected NAME=VALUE)|in/spoilt.manifest out/s.cab --set EXTRA'
  '|1|in/none.manifest: cannot open manifest|in/none.manifest out/s.cab'
  's/^Backup.ini = Backup.ini/Backup.ini = sub dir/|1|in/sub dir: cannot open input file'
  's#^Backup.ini = Backup.ini#Backup.ini = ${P}#|1|: cannot get the length of the input file|in/spoilt.manifest out/s.cab --set P=<(cat in/Backup.ini)'
  # The package's .part named as an input: it is emptied when the build starts.
  's/^Backup.ini = Backup.ini/Backup.ini = x.part/;1w in/x.part|1|in/x.part: input file changed size|in/spoilt.manifest in/x'
  '|1|nodir/s.cab.part: cannot create|in/spoilt.manifest nodir/s.cab'
  '|1|out: cannot move the finished package into place|in/spoilt.manifest out'
  '|1|full/s.cab.part: write failed|in/spoilt.manifest full/s.cab'
  's/= app.exe/= nt.dll/|1|full/s.cab.part: write failed|in/spoilt.manifest full/s.cab'  # held by the buffer
)
for c in "${spoils[@]}"; do
  IFS='|' read -r script want text args <<< "$c"
  [ -d full ] || [[ $args != *full/* ]] || continue
  args=${args:-in/spoilt.manifest out/s.cab}; read -r _ dst _ <<< "$args"
  sed "$script" in/pkg.manifest > in/spoilt.manifest
  rm -f out/s.cab
  eval "check \"build, '\$script' \$args\" \"\$want\" \"\$tool\" build $args --set \"EXTRA=\$work/in\""
  if [ "$want" = 0 ]; then
    check "verify, '$script' $args" 0 "$tool" verify --strict "$dst"; check "list, '$script'" 0 "$tool" list "$dst"; fi
  if ! grep -aqF -- "$text" cmd.out cmd.err || [ -e "$dst.part" ] || { [ "$want" != 0 ] && [ -f "$dst" ]; }; then
    fail "'$script' $args: no '$text', or an output left" cmd.out cmd.err; fi
done
check "bad --lcid" 2 "$tool" list out/a.cab --lcid 0xZZ --acp 1252
check "bad --acp" 2 "$tool" list out/a.cab --lcid 9 --acp many

# Verify's report. The clean package: the names, no warning, also with --strict.
check "verify --strict, clean" 0 "$tool" verify out/a.cab --strict
for want in 'default folder: C:\Program Files\Quillet ' 'link name: Quillet.lnk' \
            'uninstall entry: Quillet (HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quillet)'; do
  grep -qF -- "$want" cmd.out || fail "verify lacks '$want'" cmd.out
done
! grep -aq warning cmd.out || fail "clean package warned" cmd.out
# What the installer holds in memory against what it can hold, on declared sizes: payloads 3 and
# 4 of a copy grown in its header, the file extended with a hole to cover them, so that no
# gigabyte is written. At each limit no warning of it, one byte above it the warning, and --strict
# fails. The sum is the five common payloads and the larger pair of one entry (each entry is
# chosen on some system).
en=$(cat in/en.dll in/en.rtf | wc -c) cn=$(cat in/cn.dll in/cn.rtf | wc -c)
want_held=$(($(cat in/app.exe in/Setup.ini "in/sub dir/9x.dll" in/nt.dll in/Backup.ini | wc -c) + (en > cn ? en : cn)))
re='^payloads in memory: \([0-9]*\) bytes, the largest [0-9]* bytes; the installer holds \([0-9]*\) bytes, one payload \([0-9]*\), on 64-bit Windows; \([0-9]*\), one payload \([0-9]*\), on 32-bit Windows and Windows 98 SE$'
read -r held s64 p64 s32 p32 < <(sed -n "s/$re/\1 \2 \3 \4 \5/p" cmd.out)
if [ -z "${p32:-}" ] || [ "$held" != "$want_held" ]; then
  fail "verify lacks the payloads in memory, $want_held bytes" cmd.out
else
  s3=$(stat -c %s "in/sub dir/9x.dll") s4=$(stat -c %s in/nt.dll)
  rest=$((held - s3 - s4))
  # payload 3's size | payload 4's size | a warning expected | a warning not expected. --strict
  # fails exactly when there is a warning.
  one='as one payload on' sum='of memory together, more than the installer can hold on'
  cases=(
    "$p32|$s4||$one"
    "$((p32 + 1))|$s4|$one 32-bit Windows and Windows 98 SE|$one any"
    "$p64|$s4|$one 32-bit Windows and Windows 98 SE|$one any"
    "$((p64 + 1))|$s4|$one any system|"
    "$(((s32 - rest) / 2))|$((s32 - rest - (s32 - rest) / 2))||warning"
    "$(((s32 + 1 - rest) / 2))|$((s32 + 1 - rest - (s32 + 1 - rest) / 2))|$sum 32-bit Windows and Windows 98 SE|$sum any"
    "$(((s64 - rest) / 2))|$((s64 - rest - (s64 - rest) / 2))|$sum 32-bit Windows and Windows 98 SE|$sum any"
    "$(((s64 + 1 - rest) / 2))|$((s64 + 1 - rest - (s64 + 1 - rest) / 2))|$sum any system|"
  )
  for c in "${cases[@]}"; do
    IFS='|' read -r n3 n4 want unwanted <<< "$c"
    python3 - out/a.cab out/big.cab "$n3" "$n4" <<'P'
import shutil, struct, sys
src, dst, n3, n4 = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
shutil.copyfile(src, dst)
with open(dst, "r+b") as f:
    h = bytearray(f.read(48))
    (o3, _), (o4, _) = struct.unpack_from("<II", h, 20), struct.unpack_from("<II", h, 28)
    struct.pack_into("<I", h, 24, n3); struct.pack_into("<I", h, 32, n4)
    f.seek(0); f.write(h)
    f.truncate(max(f.seek(0, 2), o3 + n3, o4 + n4))
P
    what="payloads 3 and 4 of $n3 and $n4 bytes"
    check "verify, $what" 0 "$tool" verify out/big.cab
    grep -qF "payloads in memory: $((rest + n3 + n4)) bytes" cmd.out || fail "$what: held bytes" cmd.out
    [ -z "$want" ] || grep -a '^warning: ' cmd.out | grep -qF -- "$want" || fail "$what: no warning '$want'" cmd.out
    [ -z "$unwanted" ] || ! grep -a '^warning: ' cmd.out | grep -qF -- "$unwanted" || fail "$what: warning '$unwanted'" cmd.out
    check "verify --strict, $what" "$(grep -aq '^warning: ' cmd.out && echo 1 || echo 0)" "$tool" verify out/big.cab --strict
  done
  rm -f out/big.cab
fi
# Each case spoils one input (code page | input | its new content | the warning, none if empty):
# the warning appears, exit 0; with --strict exit 1.
# shellcheck disable=SC2016  # each case's content is run by eval below
cases=(
  '1252|Setup.ini|ini "FOLDERNAME=Quillet: Tools/2" SOFTNAME=Quillet.exe|FOLDERNAME "Quillet: Tools/2" is cleaned to "Quillet  Tools 2"'
  '1252|Setup.ini|ini SOFTNAME=Quillet.exe|FOLDERNAME is missing or empty'
  '1252|Setup.ini|ini "FOLDERNAME= :?*." SOFTNAME=Quillet.exe|leaves no usable folder name'
  '1252|Setup.ini|ini "FOLDERNAME=$(printf %0300d 0)" SOFTNAME=Quillet.exe|FOLDERNAME is longer than 259'
  '1252|Setup.ini|ini FOLDERNAME=Quillet|SOFTNAME is missing or empty: the installer uses "Quillet"'
  '1252|Setup.ini|ini FOLDERNAME=Quillet "SOFTNAME=a\b.exe"|SOFTNAME "a\b.exe" cannot name a file'
  '932|Setup.ini|ini "$(printf "FOLDERNAME=Q\x95\x5c")" SOFTNAME=Quillet.exe|'
  '1252|Setup.ini|ini "$(printf "FOLDERNAME=Q\x95\x5c")" SOFTNAME=Quillet.exe|is cleaned to "Q'
  '1252|Setup.ini|ini FOLDERNAME=Quillet "SOFTNAME=$(printf %0255d 0) .e"|the link name does not fit a path: no shortcut'
  '1252|Setup.ini|ini FOLDERNAME=Quillet "SOFTNAME=Quillet .exe"|SOFTNAME "Quillet .exe" is changed: the installer uses "Quillet"'
  '1252|Setup.ini|ini FOLDERNAME=Quillet SOFTNAME=Quillet.exe VERSION=|VERSION is missing or empty'
  '1252|Setup.ini|ini FOLDERNAME=Quillet SOFTNAME=Quillet.exe VERSION=1.0-beta|VERSION "1.0-beta" is not a version'
  '1252|Setup.ini|ini FOLDERNAME=Quillet SOFTNAME=Quillet.exe PUBLISHER=|PUBLISHER is missing or empty'
  '1252|en.rtf|printf "plain text"|entry 0 (language id 9): the licence text is not RTF'
  '1252|app.exe|printf "MZ%062d" 0|(quillet.exe) is not a 32-bit Windows program: no PE header'
  '1252|app.exe|head -c 5000 /dev/urandom|(quillet.exe) is not a 32-bit Windows program: no MZ header'
  '1252|app.exe|pe 0x8664 0x20B 0x0022 2|machine 0x8664, not i386'
  '1252|app.exe|pe 0x14C 0x20B 0x0102 2|not PE32'
  '1252|app.exe|pe 0x14C 0x10B 0x2102 2|a DLL, not a program'
  '1252|app.exe|pe 0x14C 0x10B 0x0102 1|subsystem 1, neither GUI'
  '1252|cn.dll|pe 0x14C 0x10B 0x0102 2|entry 1 (code page 936): payload 6 (quillet.dll) is not a 32-bit Windows DLL: an executable'
)
for c in "${cases[@]}"; do
  IFS='|' read -r acp file make want <<< "$c"
  rm -rf v; cp -r in v; eval "$make" > "v/$file"
  check "build for '$want'" 0 "$tool" build v/pkg.manifest out/v.cab --set "EXTRA=$work/v"
  check "verify for '$want'" 0 "$tool" verify out/v.cab --acp "$acp"
  if [ -z "$want" ]; then
    ! grep -aq warning cmd.out || fail "$make (code page $acp) warned" cmd.out
  else
    grep -a '^warning: ' cmd.out | grep -aqF -- "$want" || fail "no warning '$want'" cmd.out
  fi
  check "verify --strict for '$want'" "$([ -z "$want" ] && echo 0 || echo 1)" "$tool" verify out/v.cab --acp "$acp" --strict
done

# Usage.
check "no command" 2 "$tool"
check "unknown command" 2 "$tool" frobnicate
check "lcid without acp" 2 "$tool" list out/a.cab --lcid 9
check "help" 0 "$tool" --help
check "verify with a bad option" 2 "$tool" verify out/a.cab --acp
check "verify, flag given a value" 2 "$tool" verify --strict=yes out/a.cab
check "verify, two packages" 2 "$tool" verify out/a.cab out/b.cab
expect_err "verify, two packages" "unexpected argument out/b.cab"
check "build, option of another command" 2 "$tool" build --lcid 9 in/pkg.manifest out/e.cab
# The same report whether an option comes before or after the package; -- ends the options.
check "verify, options first" 0 "$tool" verify --acp 932 --strict out/a.cab
mv cmd.out first.out
check "verify, options last" 0 "$tool" verify out/a.cab --strict --acp 932
cmp -s first.out cmd.out || { echo "FAIL: verify reports differ with the option order"; diff first.out cmd.out; fails=$((fails+1)); }
grep -q 'code page 932' cmd.out || fail "--acp 932 not taken" cmd.out
cp out/a.cab ./--strict
check "verify, -- before a file named like an option" 0 "$tool" verify --acp 1252 -- --strict
grep -q '^--strict: ok' cmd.out || fail "-- did not end the options" cmd.out
check "version" 0 "$tool" --version
[ -z "$version" ] || [ "$(cat cmd.out)" = "cabtool (Quillet) $version" ] ||
  fail "--version printed '$(cat cmd.out)', expected 'cabtool (Quillet) $version'"

if [ $fails -eq 0 ]; then echo "cabtool round trip: all checks passed"; exit 0; fi
echo "cabtool round trip: $fails checks failed"; exit 1
