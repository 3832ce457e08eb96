#!/usr/bin/env bash
# Hardening under Wine: the real Install.exe against planted DLLs, with its manifest, and fed
# hostile packages, Setup.ini files, arguments and folders. Each check ends with the expected
# message or behaviour, no crash (the process must end by itself with exit code 0) and nothing
# written or deleted that should not be.
#
# Usage: tests/hardening/run.sh <build-dir>
#   QL_HARD_ONLY=<regex>   run only the checks whose name matches
# Needs <build>/win (Install.exe, e2e_driver.exe), <build>/out (Install.cab) and a cabtool.
# Prints one line per check and "N passed, N failed, N skipped"; non-zero on any failure.
set -eEuo pipefail
# A step of the run itself that fails ends it, saying which (the cases answer for themselves).
trap 'echo "$0: stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
# The checks are functions that check() calls by name; the driver, the test package, the
# report's counters and the file lists come from tests/lib/wine-scenarios.sh and
# scripts/wine-env.sh, which this script sources.
# shellcheck disable=SC2317,SC2154
# The whole script is read before it runs: others edit this tree while it runs.
{
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/hardening
exe=$build/win/app/Install.exe
driver=$build/win/tests/e2e/e2e_driver.exe
package=$build/out/Install.cab
work=$build/hardening
bin=$work/bin
logs=$work/logs
shots=$build/screenshots
only=${QL_HARD_ONLY:-}

# Without Wine or Xvfb nothing here can run: say so and count it as skipped, never as passed.
for t in wine wineserver Xvfb i686-w64-mingw32-gcc python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "SKIP  hardening under Wine: $t is not installed"; echo "0 passed, 0 failed, 1 skipped"; exit 0; }
done
for f in "$exe" "$driver" "$package"; do
  [ -e "$f" ] || { echo "hardening: $f not built"; echo "0 passed, 1 failed, 0 skipped"; exit 1; }
done
mkdir -p "$work" "$bin" "$logs" "$shots"
rm -f "$logs"/*.log

check() {  # check <name> <function> [args...]
  local name=$1; shift
  if [ -n "$only" ] && ! [[ $name =~ $only ]]; then return 0; fi
  run_case "$name" "$@"
}

# ---- helper binaries -------------------------------------------------------------------------

cc=i686-w64-mingw32-gcc
# Names of DLLs that the system or its libraries load on demand by name: a copy of ours under
# each is put beside the installer and into the temporary folder.
planted_names="riched32 riched20 msftedit version uxtheme dwmapi cryptbase userenv msimg32
  comctl32 shfolder propsys profapi sspicli secur32 wintrust winmm oleacc imm32 usp10 apphelp
  ntmarta mpr netapi32 cryptsp rsaenh"
# Wine's own system DLLs load these in ways that no program can narrow: while the process is
# being set up, before any code of the program runs (its advapi32 imports version and its user32
# imports imm32 at link time; its user32 loads uxtheme by name in its initialisation), or through
# the delay-load imports of its builtin DLLs, which Wine 8 resolves along the default path
# whatever SetDefaultDllDirectories said (its uxtheme delay-loads msimg32). On Windows imm32 is a
# known DLL, advapi32 does not import version, and theming loads uxtheme from the system folder.
# These are planted but not overridden.
wine_static_names="version imm32 uxtheme msimg32"
build_tools() {
  $cc -O1 -shared -nostdlib -e _DllMain@12 -o "$bin/planted.dll" "$here/planted.c" -lkernel32 &&
  i686-w64-mingw32-windres -I"$root/resources" "$here/probe-manifest.rc" -O coff -o "$bin/probe-manifest.o" &&
  $cc -O1 -static -o "$bin/probe.exe" "$here/probe.c" "$bin/probe-manifest.o" &&
  $cc -O1 -static -o "$bin/probe-plain.exe" "$here/probe.c"
}
if ! build_tools >"$logs/tools.log" 2>&1; then
  echo "hardening: helper programs not built (see $logs/tools.log)"; echo "0 passed, 1 failed, 0 skipped"; exit 1
fi

# ---- Wine and X ------------------------------------------------------------------------------

export LC_ALL=C.UTF-8 LANG=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# shellcheck disable=SC1091
source "$root/scripts/wine-env.sh" "$build" hardening/prefix >/dev/null
drive_timeout=120
shot_prefix=FAIL-hardening-
# shellcheck source=tests/lib/wine-scenarios.sh
source "$root/tests/lib/wine-scenarios.sh"
ql_fresh_prefix "$WINEPREFIX"
# Frames inside a Wine desktop: drawn with their captions, and no 2 s wait at every closed
# frame for a window manager that Xvfb does not have.
ql_virtual_desktop "$WINEPREFIX" 1024x768
# The installers run under Wine's heap checking (QL_HEAP=0: without); the tools here do not.
test_winedebug=$(ql_test_winedebug)

w() { timeout -k 5 60 wine "$@"; }

trap cleanup EXIT
trap 'exit 130' INT TERM
ql_start_xvfb 171 || { echo "SKIP  hardening under Wine: no X display could be started"; echo "0 passed, 0 failed, 1 skipped"; exit 0; }

ql_wine_start
prefix_dirs
mkdir -p "$c/setup" "$temp_dir"
cp "$exe" "$c/setup/Install.exe"
cp "$package" "$c/setup/Install.cab"
export QL_EXE='C:\setup\Install.exe'

# Everything under drive_c except the Windows folder, with sizes, and the uninstall entries.
snapshot() { ql_snapshot "$@"; }
unchanged_since() { ql_unchanged_since "$@"; }

# ---- 1. manifest -----------------------------------------------------------------------------

# manifest_ok <file>: the text carries every entry the installer relies on.
manifest_ok() {
  local m=$1 want
  for want in 'level="requireAdministrator"' \
      '{e2011457-1546-43c5-a5fe-008deee3d3f0}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
      '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
      '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
      '>true</dpiAware>'; do
    grep -qF -- "$want" "$m" || { why="manifest lacks $want"; return 1; }
  done
  python3 -c 'import sys, xml.dom.minidom as x; x.parse(sys.argv[1])' "$m" 2>/dev/null || { why="manifest is not well-formed XML"; return 1; }
}

t_manifest() {
  # From the PE on this side: a resource of type 24 with id 1.
  i686-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null | grep -qE '^1 24\b' || { why="no RT_MANIFEST resource with id 1 in the PE"; return 1; }
  # Read back under Wine by the resource functions, then checked entry by entry.
  w "$bin/probe.exe" manifest "$(ql_winpath "$exe")" >"$work/manifest.xml" 2>/dev/null || { why="FindResource found no manifest 1"; return 1; }
  manifest_ok "$work/manifest.xml" || return 1
  # The same check on a program without a manifest must fail, or it proves nothing.
  if w "$bin/probe.exe" manifest "$(ql_winpath "$bin/probe-plain.exe")" >"$work/manifest-plain.xml" 2>/dev/null &&
     manifest_ok "$work/manifest-plain.xml"; then why="the check also passes without a manifest"; return 1; fi
  why=""
  return 0
}
check "manifest: RT_MANIFEST 1 with administrator, supported systems, controls 6, DPI" t_manifest


t_win10() {
  ql_set_version win10
  local with without
  with=$(w "$bin/probe.exe" version | tr -d '\r')
  without=$(w "$bin/probe-plain.exe" version | tr -d '\r')
  echo "with manifest: $with; without: $without" >"$logs/win10-version.log"
  case $with in "2 10.0 "*) ;; *) why="a program with the manifest sees '$with'"; ql_set_version win7; return 1 ;; esac
  case $without in "2 10.0 "*)
    why="Wine reports 10.0 without the manifest too: the check cannot tell"; ql_set_version win7; return 77 ;;
  esac
  # The installer itself still starts and shows its licence page there.
  local before=$work/win10.snap
  snapshot "$before"
  QL_SHOT=$(ql_winpath "$shots/hardening-win10-licence.bmp") drive win10 licence-shot
  local rc=$?
  ql_set_version win7
  [ "$rc" = 0 ] || return 1
  unchanged_since "$before"
}
check "manifest: a program with it sees Windows 10.0 (6.2 without); the wizard starts there" t_win10

# ---- 2. planted DLLs -------------------------------------------------------------------------

plant_in() {  # plant_in <folder>...
  local d n
  for d in "$@"; do
    mkdir -p "$d"
    for n in $planted_names; do cp "$bin/planted.dll" "$d/$n.dll"; done
  done
}
unplant_in() {
  local d n
  for d in "$@"; do for n in $planted_names; do rm -f "$d/$n.dll"; done; done
}
markers=$c/planted-markers
export QL_MARKER_DIR='C:\planted-markers'
planted_overrides="$WINEDLLOVERRIDES;$(for n in $planted_names; do [[ " $wine_static_names " == *" $n "* ]] || printf '%s,' "$n"; done | sed 's/,$//')=n,b"
no_markers() {
  local m f
  m=""
  for f in "$markers"/*; do [ -e "$f" ] && m+="${f##*/} "; done
  [ -z "$m" ] && return 0
  why="${why:+$why; }planted DLL loaded: $m"
  return 1
}

planting_discriminates=0
t_plant_control() {
  # A plain load by name from a program in the planted folder must pick the planted copy: with
  # these overrides Wine prefers a native DLL found on the search path, as Windows does.
  rm -rf "$markers"
  plant_in "$c/setup"
  cp "$bin/probe-plain.exe" "$c/setup/loadcheck.exe"
  local out
  out=$(WINEDLLOVERRIDES=$planted_overrides w 'C:\setup\loadcheck.exe' load riched32.dll | tr -d '\r')
  rm -f "$c/setup/loadcheck.exe"
  echo "$out" >"$logs/plant-control.log"
  if ls "$markers"/riched32.dll-by-loadcheck.exe.txt >/dev/null 2>&1; then
    planting_discriminates=1
    rm -rf "$markers"
    return 0
  fi
  why="the control's load by name did not pick the planted riched32.dll ($out): planted-DLL checks cannot fail here"
  return 77
}
check "planted DLLs: control program loading riched32.dll by name picks the planted copy" t_plant_control

soft_name=Quillet
folder_name=Quillet
install_dir="$c/Program Files/$folder_name"
t_plant_install() {
  [ "$planting_discriminates" = 1 ] || { why="no discriminating control"; return 77; }
  rm -rf "$markers"
  plant_in "$c/setup" "$temp_dir"
  QL_FOLDER="C:\\Program Files\\$folder_name" WINEDLLOVERRIDES=$planted_overrides drive plant-install install-all
  local rc=$?
  [ -f "$install_dir/Install.exe" ] || { why="${why:+$why; }not installed"; rc=1; }
  no_markers || rc=1
  return "$rc"
}
check "planted DLLs: install road (licence, options, confirmation, install) loads none" t_plant_install

t_plant_uninstall() {
  [ "$planting_discriminates" = 1 ] || { why="no discriminating control"; return 77; }
  [ -f "$install_dir/Install.exe" ] || { why="needs the installation of the check before"; return 1; }
  rm -rf "$markers"
  plant_in "$install_dir" "$temp_dir"
  local cmd
  cmd=$(w reg query "$uninstall_root\\$soft_name" /v UninstallString 2>/dev/null | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
  [ -n "$cmd" ] || { why="no UninstallString registered"; return 1; }
  QL_CMD=$cmd QL_TEMPQLT='\QLT' QL_BUTTON=1010 WINEDLLOVERRIDES=$planted_overrides drive plant-uninstall uninstall-relaunch
  local rc=$?
  [ -f "$install_dir/quillet.exe" ] && { why="${why:+$why; }not uninstalled"; rc=1; }
  no_markers || rc=1
  unplant_in "$install_dir"
  return "$rc"
}
check "planted DLLs: -z relaunch and the -u copy in the temporary folder load none" t_plant_uninstall
unplant_in "$c/setup" "$temp_dir"
rm -rf "$markers"

# ---- 3. damaged packages ---------------------------------------------------------------------

t_packages() {
  local dmg=$work/damaged list=$work/damaged.txt scn=$work/packages.scn
  rm -rf "$dmg" "$c/bad"; mkdir -p "$dmg" "$c/bad"
  python3 "$here/damage.py" "$package" "$dmg" >"$list" 2>/dev/null || { why="damage.py failed"; return 1; }
  # A missing package too.
  echo "missing IDS_NO_CAB no package beside the installer" >>"$list"
  # One scenario for all of them: each copy of the installer is named after its package.
  local name expect what n=0
  : >"$scn"
  while read -r name expect what; do
    n=$((n+1))
    cp "$exe" "$c/bad/$name.exe"
    [ -f "$dmg/$name.cab" ] && cp "$dmg/$name.cab" "$c/bad/$name.cab"
    {
      echo "# $name: $what"
      printf 'start %s C:\\bad\\%s.exe\n' "$name" "$name"
      # and the exit code that tells a deployment tool the same: damaged, missing, quit
      case $expect in
        IDS_BAD_CAB) printf 'expect-msgbox "{T:IDS_BAD_CAB}" 1\nexpect-exit 1620\n' ;;
        IDS_NO_CAB) printf 'expect-msgbox "{T:IDS_NO_CAB}" 1\nexpect-exit 1619\n' ;;
        start) printf 'wait-frame\nexpect-page 0\nclick IDC_QUIT\nexpect-exit 1602\n' ;;
      esac
      printf 'expect-no-frame\n'
    } >>"$scn"
  done <"$list"
  local before=$work/packages.snap
  # The copies and packages themselves are not what is checked.
  snapshot "$before"
  drive packages "$scn"
  local rc=$?
  if [ "$rc" != 0 ]; then
    name=$(grep '^> start ' "$logs/packages.log" | tail -1 | awk '{print $3}')
    why="package $name ($(grep "^$name " "$list" | cut -d' ' -f2-)): $why"
  fi
  unchanged_since "$before" || rc=1
  echo "$n packages" >"$logs/packages-count.log"
  rm -rf "$c/bad"
  return "$rc"
}
check "hostile packages: every damaged header field, count and truncation gives IDS_BAD_CAB, IDS_NO_CAB or a valid start" t_packages

# ---- 4. hostile Setup.ini on the uninstall road ----------------------------------------------

make_ini() {  # make_ini <kind> <file>
  case $1 in
    garbage)
      # Binary garbage around lines that name files and keys outside the installation.
      python3 - "$2" <<'PY'
import random, sys
r = random.Random(1234)
junk = lambda n: bytes(r.randrange(256) for _ in range(n))
lines = [b'[INSTALL]', b'STARTUP=C:\\canary\\victim.txt', b'PROGRAM=..\\..\\canary\\victim.lnk',
         b'DESKTOP=C:\\canary', b'SOFTNAME=..\\..\\..\\Other', b'[\xff\x00INSTALL', b'SOFTNAME=']
out = b''
for l in lines:
    out += junk(300) + b'\r\n' + l + b'\r\n'
out += junk(4000)
open(sys.argv[1], 'wb').write(out)
PY
      ;;
    longline)
      python3 - "$2" <<'PY'
import sys
open(sys.argv[1], 'wb').write(b'[INSTALL]\r\nDESKTOP=' + b'A' * (1 << 20) +
    b'\r\nPROGRAM=C:\\canary\\victim.lnk\r\nSOFTNAME=' + b'B' * (1 << 20) + b'\r\n')
PY
      ;;
    nosection)
      printf 'STARTUP=C:\\canary\\victim.lnk\r\nSOFTNAME=Other\r\nDESKTOP=C:\\canary\\victim.txt\r\n' >"$2" ;;
  esac
}

t_setupini() {  # t_setupini <kind> <missing file or "">
  local kind=$1 missing=$2 dir=$c/hostile/$1 f
  rm -rf "$c/hostile" "$c/canary"
  mkdir -p "$dir" "$c/canary" "$c/setup/u"
  cp "$exe" "$c/setup/u/Install.exe"
  for f in $ql_installed_files; do echo "x" >"$dir/$f"; done
  make_ini "$kind" "$dir/Setup.ini"
  echo "the user's own" >"$dir/notes.txt"
  echo "not ours" >"$c/canary/victim.txt"
  echo "not ours" >"$c/canary/victim.lnk"
  w reg add "$uninstall_root\\Other" /v DisplayName /d Other /f >/dev/null 2>&1
  [ -n "$missing" ] && rm -f "$dir/$missing"
  local before=$work/ini.snap
  snapshot "$before"
  local scn=uninstall-folder
  [ -n "$missing" ] && scn=uninstall-folder-cannot-delete
  QL_EXE='C:\setup\u\Install.exe' QL_DIR="C:\\hostile\\$kind\\" drive "setupini-$kind" "$scn"
  local rc=$?
  for f in $ql_installed_files; do [ -e "$dir/$f" ] && { why="${why:+$why; }$f left"; rc=1; }; done
  # Only the seven files may have gone.
  unchanged_since "$before" "^< \./hostile/$kind/(${ql_installed_files// /|}) " || rc=1
  w reg delete "$uninstall_root\\Other" /f >/dev/null 2>&1
  return "$rc"
}
check "hostile Setup.ini: binary garbage, no crash, only the seven files deleted" t_setupini garbage ""
check "hostile Setup.ini: a 1 MB line, no crash, only the seven files deleted" t_setupini longline ""
check "hostile Setup.ini: no section, no crash, only the seven files deleted" t_setupini nosection ""
check "hostile Setup.ini: garbage and a missing file gives IDS_CANNOT_DELETE, only the others deleted" t_setupini garbage quillet.dll

# ---- 5. over-long folders and arguments ------------------------------------------------------

# t_long_folder <length of FOLDERNAME> <scenario> [in]: a package whose FOLDERNAME is that long;
# the scenario expects the folder "C:\Program Files", with the name in it when "in" is given.
t_long_folder() {
  local name msg
  name=$(printf 'L%.0s' $(seq "$1"))
  make_package "$c/setup/long.cab" "$name" Quillet.exe || { why="cabtool could not build the package"; return 1; }
  cp "$exe" "$c/setup/long.exe"
  # The system's text for ERROR_FILENAME_EXCED_RANGE, line break and all, as the box shows it.
  msg=$(w "$bin/probe.exe" errtext 206; echo x); msg=${msg%x}
  local before=$work/long.snap
  snapshot "$before"
  QL_EXE='C:\setup\long.exe' QL_FOLDER="C:\\Program Files${3:+\\$name}" QL_MSG="$msg" drive "long-folder-$1" "$2"
  local rc=$?
  unchanged_since "$before" || rc=1
  rm -f "$c/setup/long.exe" "$c/setup/long.cab"
  return "$rc"
}
# "C:\Program Files\" and a name that makes 255 characters: the folder itself fits, the files
# behind it do not.
check "install folder of 255 characters: refused with the system's message, nothing written" t_long_folder 238 long-folder-refused in
# A FOLDERNAME that cannot fit at all: the proposal is the bare program-files folder, never a cut
# name.
check "FOLDERNAME of 290 characters: the default folder is the bare program-files folder" t_long_folder 290 default-folder

t_long_u() {
  # The first 200 characters name a real folder with the seven files: a cut argument must not
  # lead to it.
  local a b f
  a=$(printf 'A%.0s' $(seq 200)); b=$(printf 'B%.0s' $(seq 96))
  rm -rf "${c:?}/${a:?}"; mkdir -p "$c/$a"
  for f in $ql_installed_files; do echo x >"$c/$a/$f"; done
  mkdir -p "$c/setup/u"; cp "$exe" "$c/setup/u/Install.exe"
  local before=$work/longu.snap
  snapshot "$before"
  QL_EXE='C:\setup\u\Install.exe' QL_ARG="-uC:\\$a\\$b" QL_MSG="Making infomation of uninstall is failed !!" drive long-u refuse
  local rc=$?
  unchanged_since "$before" || rc=1
  rm -rf "${c:?}/${a:?}"
  return "$rc"
}
check "-u argument of 301 characters: refused with IDS_UNINSTALL_INFO_FAILED, nothing deleted" t_long_u

t_long_temp() {  # t_long_temp <length of the temporary folder path>
  local len=$1 rel seg v
  # C:\ plus segments of up to 50 characters, to exactly len characters with the backslash.
  rel=""
  while [ $((3 + ${#rel})) -lt "$len" ]; do
    local room=$((len - 3 - ${#rel} - 1))
    [ "$room" -gt 50 ] && room=50
    [ "$room" -lt 1 ] && break
    seg=$(printf 'T%.0s' $(seq "$room"))
    rel="$rel$seg\\"
  done
  local winpath_temp="C:\\${rel%\\}" unixrel
  unixrel=${rel//\\//}
  mkdir -p "$c/$unixrel"
  # An installed folder to uninstall.
  local inst=$c/inst f
  rm -rf "$inst"; mkdir -p "$inst"
  cp "$exe" "$inst/Install.exe"
  for f in quillet.exe Setup.ini paxlib9x.dll paxlibnt.dll Backup.ini quillet.dll; do echo x >"$inst/$f"; done
  for v in TEMP TMP; do w reg add 'HKCU\Environment' /v $v /d "$winpath_temp" /f >/dev/null 2>&1; done
  local seen
  seen=$(w "$bin/probe.exe" temp | tr -d '\r')
  echo "$len: $seen" >>"$logs/long-temp.log"
  local rc=0
  case $seen in *"$winpath_temp"*) ;; *) why="the temporary folder did not take ($seen)"; rc=77 ;; esac
  if [ "$rc" = 0 ]; then
    # Earlier -u processes marked their own files for deletion at the next start; a wineserver
    # restart after a failed attempt below counts as one and must not look like our deletion.
    w reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations /f >/dev/null 2>&1
    local before=$work/temp.snap
    snapshot "$before"
    # Either the copy starts from the long folder and shows its page (QUIT leaves everything),
    # or the relaunch refuses with IDS_UNINSTALL_INFO_FAILED. Anything else fails.
    if QL_CMD='C:\inst\Install.exe -z' QL_TEMPQLT="$winpath_temp\\QLT" QL_BUTTON=1003 drive "temp-$len-works" uninstall-relaunch; then
      echo "$len: relaunched" >>"$logs/long-temp.log"
      # Only the hidden copy in the long folder may be new.
      unchanged_since "$before" "^> \./${unixrel//./\\.}QLT[0-9A-Fa-f]+\.tmp " || rc=1
    else
      local first=$why; why=""
      if QL_CMD='C:\inst\Install.exe -z' drive "temp-$len-refused" relaunch-refused; then
        echo "$len: refused" >>"$logs/long-temp.log"
        # The refusal is a pass: the picture of the relaunch that did not happen is no failure.
        rm -f "$shots/FAIL-hardening-temp-$len-works".*
        unchanged_since "$before" "^> \./${unixrel//./\\.}QLT[0-9A-Fa-f]+\.tmp " || rc=1
      else
        why="neither relaunched ($first) nor refused ($why)"; rc=1
      fi
    fi
  fi
  for v in TEMP TMP; do
    w reg delete 'HKCU\Environment' /v $v /f >/dev/null 2>&1
    w reg add 'HKCU\Environment' /v $v /d '%USERPROFILE%\AppData\Local\Temp' /t REG_EXPAND_SZ /f >/dev/null 2>&1
  done
  local top=${unixrel%%/*}
  rm -rf "$inst" "${c:?}/${top:?}"
  return "$rc"
}
for len in 200 240 247 252 258; do
  check "temporary folder of $len characters: -z relaunches or refuses with IDS_UNINSTALL_INFO_FAILED, never a cut path" t_long_temp $len
done

echo
ql_summary || exit 1
}
