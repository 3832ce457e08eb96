#!/usr/bin/env bash
# End-to-end scenarios: the real Install.exe under Wine and Xvfb, driven by e2e_driver.exe, with
# the disk and the registry checked from here afterwards.
#
# Usage: tests/e2e/run.sh <build-dir>
#   QL_E2E_ONLY=<regex>   run only the scenarios whose name matches
#   QL_E2E_KEEP=1         keep every scenario group's Wine prefix (failed groups are always kept)
#   QL_HEAP=0             without Wine's heap checking (on by default: a crash or a heap error
#                         line in a scenario's log fails it)
#   QL_E2E_JOBS=<n>       groups run in n processes at once, each with its own X server
#                         (default: the number of processors, at most 2)
# Prints one line per scenario and "N passed, M failed, K skipped"; non-zero on any failure.
# Screenshots go to <build-dir>/screenshots, logs and prefixes to <build-dir>/e2e.
set -eEuo pipefail
# A step of the run itself that fails ends it, saying which (the cases answer for themselves).
trap 'echo "$0: stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
# The scenarios are functions that scenario() calls by name; the driver, the package and the
# report come from tests/lib/wine-scenarios.sh, which this script sources.
# shellcheck disable=SC2317
# The whole script is read before it runs: others edit this tree while it runs.
{
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/e2e
exe=$build/win/app/Install.exe
driver=$build/win/tests/e2e/e2e_driver.exe
e2e=$build/e2e
shots=$build/screenshots
logs=$e2e/logs
only=${QL_E2E_ONLY:-}
started_at=$(date +%s)
# "k/n" in a worker started below: it runs the groups it claims first; scratch files of its own.
shard=${QL_E2E_SHARD:-}
work=$e2e
[ -n "$shard" ] && work=$e2e/shard-${shard%/*}

mkdir -p "$work" "$logs" "$shots"
[ -z "$shard" ] && rm -f "$logs"/*.log "$shots"/*.bmp "$shots"/page*.png "$shots"/FAIL-*.png

# BMP to PNG for viewing; the BMP files go.
convert_shots() {
  command -v convert >/dev/null || return 0
  local f
  for f in "$shots"/*.bmp; do
    [ -e "$f" ] || continue
    if convert "$f" "${f%.bmp}.png" 2>/dev/null; then rm -f "$f"; fi
  done
}

# The groups share nothing but the template prefix and the build: with two processors, two
# workers take the groups in turn, each the next one nobody has claimed yet.
jobs=${QL_E2E_JOBS:-$(nproc)}
[ "$jobs" -gt 2 ] 2>/dev/null && jobs=2
if [ -z "$shard" ] && [ "$jobs" -gt 1 ] 2>/dev/null; then
  # the template is made once, here, not by two workers at once; where it cannot be made, the
  # workers say so for each scenario
  # shellcheck disable=SC1091
  source "$root/scripts/wine-env.sh" "$build" "${work#"$build"/}/prefix-setup" >/dev/null 2>&1 || true
  rm -rf "$e2e/prefix-setup" "$e2e/claims"; mkdir -p "$e2e/claims"
  passed=0 failed=0 skipped=0
  pids=()
  for k in $(seq 0 $((jobs - 1))); do
    rm -f "$e2e/shard-$k/counts"
    QL_E2E_SHARD=$k/$jobs bash "$0" "$build" &
    pids+=($!)
  done
  trap 'kill "${pids[@]}" 2>/dev/null; wait; exit 130' INT TERM
  rc=0
  for p in "${pids[@]}"; do wait "$p" || rc=1; done
  for k in $(seq 0 $((jobs - 1))); do
    if read -r p f s <"$e2e/shard-$k/counts" 2>/dev/null; then
      passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
    else
      echo "FAIL  e2e worker $k ended without a count"; failed=$((failed + 1))
    fi
  done
  convert_shots
  echo "e2e: $(( $(date +%s) - started_at )) s in $jobs workers; screenshots in $shots, logs in $logs"
  echo "$passed passed, $failed failed, $skipped skipped"
  if [ "$failed" = 0 ] && [ "$rc" = 0 ]; then exit 0; fi
  exit 1
fi

# ---- reporting -------------------------------------------------------------------------------

# scenario <name> <function> [args...]: runs one scenario unless QL_E2E_ONLY excludes it; the
# function gets the scenario's name as its last argument. A failed one keeps its group's prefix.
scenario() {
  local name=$1; shift
  if [ -n "$only" ] && ! [[ $name =~ $only ]]; then return 0; fi
  if [ -n "$not_mine" ]; then return 0; fi
  if [ -n "$pending_group" ]; then open_group; fi
  if [ -n "$blocked" ]; then run_case "$name" blocked_case; else run_case "$name" "$@" "$name"; fi
  if [ "$case_rc" != 0 ] && [ "$case_rc" != 77 ]; then group_failed=1; fi
}
blocked_case() { why=$blocked; return 1; }

# ---- Wine and X ------------------------------------------------------------------------------

current_prefix=""
end_group() {
  if [ -n "$current_prefix" ]; then
    end_wine "$current_prefix"
    if [ "$group_failed" = 0 ] && [ -z "${QL_E2E_KEEP:-}" ]; then rm -rf "$current_prefix"; fi
  fi
  current_prefix=""
}


# The languages: locale, LCID, ANSI code page. Their texts are those that the resource tests check
# (tests/win-resources/ExpectedTexts.h), which the driver reads as {T:NAME} for QL_LCID.
language() {  # language <en|de|fr|it|ja|zh_CN|zh_TW>: sets L_LC, L_LCID, L_ACP, L_MARKER
  case $1 in
    en) L_LC=en_US.UTF-8 L_LCID=1033 L_ACP=1252 ;;
    de) L_LC=de_DE.UTF-8 L_LCID=1031 L_ACP=1252 ;;
    fr) L_LC=fr_FR.UTF-8 L_LCID=1036 L_ACP=1252 ;;
    it) L_LC=it_IT.UTF-8 L_LCID=1040 L_ACP=1252 ;;
    ja) L_LC=ja_JP.UTF-8 L_LCID=1041 L_ACP=932 ;;
    zh_CN) L_LC=zh_CN.UTF-8 L_LCID=2052 L_ACP=936 ;;
    zh_TW) L_LC=zh_TW.UTF-8 L_LCID=1028 L_ACP=950 ;;
    *) return 1 ;;
  esac
  # the licence text of the test package names its language
  L_MARKER=${1^^}-LICENCE
}

# group <name> <language>: a fresh prefix with the installer and the test package in
# C:\setup, a wineserver of its own and the language's locale.
pending_group=""
not_mine=""
group() {
  end_group
  not_mine=""
  if [ -n "$shard" ] && ! mkdir "$e2e/claims/$1" 2>/dev/null; then not_mine=1; fi
  pending_group="$1 $2"
}
open_group() {
  # shellcheck disable=SC2086
  set -- $pending_group
  pending_group=""
  group_failed=0
  language "$2"
  L_NAME=$2
  export QL_LCID=$L_LCID QL_LANG_NAME=$2
  export QL_EXE='C:\setup\Install.exe'
  export QL_SHOTS
  QL_SHOTS=$(ql_winpath "$shots")
  export QL_FOLDER="C:\\Program Files\\$folder_name"
  [ -n "$blocked" ] && return 0
  current_prefix=$e2e/prefix-$1
  export WINEPREFIX=$current_prefix
  ql_fresh_prefix "$WINEPREFIX"
  ql_virtual_desktop "$WINEPREFIX" "$desktop_size"
  ql_wine_start
  prefix_dirs
  mkdir -p "$c/setup"
  cp "$exe" "$c/setup/Install.exe"
  cp "$package" "$c/setup/Install.cab"
  install_dir="$c/Program Files/$folder_name"
}

# A process started with -u from C:\setup marks its own file for deletion at the next start, and
# a new wineserver counts as one: put the installer back when that has happened.
restore_setup() {
  [ -n "${c:-}" ] && [ -d "$c/setup" ] && [ ! -f "$c/setup/Install.exe" ] && cp "$exe" "$c/setup/Install.exe"
  return 0
}

# ---- disk and registry -----------------------------------------------------------------------

# Everything under drive_c except the Windows folder (with sizes), and the uninstall entries.
snapshot() { restore_setup; ql_snapshot "$1"; }
# nothing_written <before-snapshot>: the disk and the uninstall entries are as they were.
nothing_written() { restore_setup; ql_unchanged_since "$1"; }

pending_deletes() {  # the files marked for deletion at the next system start
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_MULTI_SZ *//p'
}

# The temporary copies that uninstallations ran from, by name.
qlt_copies() { find "$user_dir/Temp" -maxdepth 1 -iname 'QLT*.tmp' -printf '%f\n'; }

reg_value() {  # reg_value <key> <name>: the REG_SZ value, or nothing
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
}

ini_value() {  # ini_value <file> <section> <key>
  tr -d '\r' <"$1" | awk -v s="[$2]" -v k="$3" '
    tolower($0) == tolower(s) { on = 1; next }
    /^\[/ { on = 0 }
    on { i = index($0, "="); if (i && tolower(substr($0, 1, i - 1)) == tolower(k)) { print substr($0, i + 1); exit } }'
}

# verify <name>: the check commands written to $work/verify.scn, run by the driver after the
# scenario (its transcript goes on in the scenario's log); why names the first that fails.
verify() {
  drive "$1" "$work/verify.scn" && return 0
  why=$(grep '^FAILED' "$logs/$1.log" | tail -1 | sed 's/^FAILED at line [0-9]*: //')
  return 1
}

# The Windows name of a file in the prefix's drive C.
winc() { local p=${1#"$c"/}; printf 'C:\\%s' "${p//\//\\}"; }

# The installation that install-all made: six payloads byte for byte, the installer's copy, the
# Setup.ini record, three links to quillet.exe (-s for the Startup one) and the uninstall entry.
check_installed() {  # check_installed <scenario name>
  local f ex=$work/extract-$L_NAME
  extract_package "$package" "$ex" || { why="cabtool extract failed"; return 1; }
  local ini=$install_dir/Setup.ini
  [ -f "$ini" ] || { why="no Setup.ini"; return 1; }
  # The payload's own lines stay; the run adds its INSTALL record.
  local line
  while IFS= read -r line; do
    line=${line%$'\r'}
    [ -z "$line" ] && continue
    tr -d '\r' <"$ini" | grep -qxF -- "$line" || { why="Setup.ini lost the line '$line'"; return 1; }
  done <"$ex/Setup.ini"
  [ "$(ini_value "$ini" INSTALL SOFTNAME)" = "$soft_name" ] || { why="INSTALL SOFTNAME is '$(ini_value "$ini" INSTALL SOFTNAME)'"; return 1; }
  local kind dir want
  for kind in STARTUP PROGRAM DESKTOP; do
    case $kind in STARTUP) dir=$startup_dir ;; PROGRAM) dir=$programs_dir ;; DESKTOP) dir=$desktop_dir ;; esac
    want=$(ini_value "$ini" INSTALL "$kind")
    # Wine spells the folder StartUp on disk and Startup in its answer
    local is
    is=$(winc "$dir/$soft_name.lnk")
    [ "${want,,}" = "${is,,}" ] || { why="INSTALL $kind is '$want', expected '$is'"; return 1; }
  done
  {
    for f in $ql_payload_files; do
      echo "expect-file-equals \"$QL_FOLDER\\$f\" \"$(ql_winpath "$ex/$f")\""
    done
    echo "expect-no-file \"$QL_FOLDER\\licence.rtf\""
    echo "expect-file-equals \"$QL_FOLDER\\Install.exe\" \"$(ql_winpath "$exe")\""
    echo "expect-link \"$(winc "$startup_dir/$soft_name.lnk")\" \"$QL_FOLDER\\quillet.exe\" -s"
    echo "expect-link \"$(winc "$programs_dir/$soft_name.lnk")\" \"$QL_FOLDER\\quillet.exe\""
    echo "expect-link \"$(winc "$desktop_dir/$soft_name.lnk")\" \"$QL_FOLDER\\quillet.exe\""
    echo "expect-reg \"$uninstall_root\\$soft_name\" DisplayName REG_SZ \"$soft_name\""
    echo "expect-reg \"$uninstall_root\\$soft_name\" UninstallString REG_SZ \"{Q}$QL_FOLDER\\Install.exe{Q} -z\""
  } >"$work/verify.scn"
  verify "$1"
}

# expect <command> <Windows folder> <file>...: one check line for each file of the folder.
expect() {
  local cmd=$1 dir=$2 f; shift 2
  for f in "$@"; do echo "$cmd \"$dir\\$f\""; done
}

# The seven files, the links and the uninstall entry are gone; the folder and the Uninstall key
# stay.
check_uninstalled() {  # check_uninstalled <scenario name>
  # shellcheck disable=SC2086
  nothing_installed_after "$1" "$QL_FOLDER" "$(expect expect-no-file "$QL_FOLDER" $ql_installed_files)" \
    "expect-file \"$QL_FOLDER\"" "expect-key \"$uninstall_root\""
}

# ---- the scenarios ---------------------------------------------------------------------------

# unchanged <name> <scenario>: the scenario passes and nothing is written (the caller's variables
# before the call reach the driver).
unchanged() {
  snapshot "$work/before.snap"
  drive "$1" "$2" || return 1
  nothing_written "$work/before.snap"
}

# startup_refused <scenario-name> <message> [exe]: one box with the message, the process ends,
# nothing is written.
startup_refused() {
  QL_EXE=${2:-'C:\setup\Install.exe'} unchanged "$3" "$(message_scn "$1")"
}

# The start-up scenario with the expected message written into it: texts other than ASCII do not
# survive Wine's translation of the environment under locales this machine has not generated.
message_scn() {
  local out=$work/startup-message.scn
  sed "s|\${QL_MSG}|$1|" "$here/scenarios/startup-message.scn" >"$out"
  printf '%s' "$out"
}

# damaged <kind> <name>: C:\bad\Install.exe beside a damaged package.
damaged() {
  local kind=$1 name=$2 d=$c/bad
  rm -rf "$d"; mkdir -p "$d"; cp "$exe" "$d/Install.exe"
  case $kind in
    47) head -c 47 "$package" >"$d/Install.cab" ;;
    48) head -c 48 "$package" >"$d/Install.cab" ;;
    beyond|count0|size0)
      python3 - "$package" "$d/Install.cab" "$kind" <<'PY' || { why="cannot make the package"; return 1; }
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
kind = sys.argv[3]
if kind == "beyond":   # payload 1 ends one byte past the end of the file
    off = struct.unpack_from("<I", data, 4)[0]
    struct.pack_into("<I", data, 8, len(data) - off + 1)
elif kind == "count0":  # no language entry: the five common payloads load, then the error
    struct.pack_into("<i", data, 44, 0)
elif kind == "size0":   # payload 3 empty
    struct.pack_into("<I", data, 24, 0)
open(sys.argv[2], "wb").write(data)
PY
      ;;
  esac
  startup_refused "{T:IDS_BAD_CAB}" 'C:\bad\Install.exe' "$name"
}

no_package() {
  local d=$c/nocab
  rm -rf "$d"; mkdir -p "$d"; cp "$exe" "$d/Install.exe"
  startup_refused "{T:IDS_NO_CAB}" 'C:\nocab\Install.exe' "$1"
}

# An installer renamed setup.exe looks for setup.cab, even with Install.cab beside it.
other_name() {
  local d=$c/renamed
  rm -rf "$d"; mkdir -p "$d"; cp "$exe" "$d/setup.exe"; cp "$package" "$d/Install.cab"
  startup_refused "{T:IDS_NO_CAB}" 'C:\renamed\setup.exe' "$1"
}

# in_version <mode> <command...>: the command with Wine reporting that Windows version.
in_version() {
  ql_set_version "$1"; shift
  "$@"
  local rc=$?
  ql_restore_version
  return "$rc"
}
os_refused() { in_version "$1" startup_refused "{T:IDS_BAD_OS}" 'C:\setup\Install.exe' "$2"; }
os_accepted() { in_version "$1" unchanged "$2" startup-quit; }
win98se_options() { in_version win98 unchanged "$2" "$1"; }  # win98se_options <scenario> <name>
second_instance() { unchanged "$1" second-instance; }

no_write_scenario() {  # no_write_scenario <scn> <name>
  QL_LICENCE_MARKER=$L_MARKER unchanged "$2" "$1" || return 1
  # an installing process hands nothing over for deletion when it ends
  [ -z "$(pending_deletes)" ] || { why="files marked for deletion: $(pending_deletes)"; return 1; }
}

# installs <name> <scenario>: the scenario passes and leaves the whole installation.
installs() {
  drive "$1" "$2" || return 1
  check_installed "$1"
}
install_all() { installs "$1" install-all; }

uninstall_quit() {
  rm -f "$c/setup/Install.cab"   # this mode needs no package
  QL_ARG=$(uninstall_arg) unchanged "$1" uninstall-quit
  local rc=$?
  cp "$package" "$c/setup/Install.cab"
  [ "$rc" = 0 ] || return 1
  # started directly with -u, it leaves its own file alone: only the relaunch's copy is handed over
  case $(pending_deletes) in *'setup\Install.exe'*) why="C:\setup\Install.exe is marked for deletion"; return 1 ;; esac
  check_installed "$1"
}

reinstall() { installs "$1" reinstall; }

uninstall_roundtrip() {
  road_uninstall "$1" || return 1
  check_uninstalled "$1" || return 1
  # the copy that ran is hidden in the temporary folder and marked for deletion at the next start
  local pending
  pending=$(pending_deletes)
  case $pending in *QLT*) ;; *) why="the temporary copy is not marked for deletion"; return 1 ;; esac
  [ -n "$(qlt_copies)" ] || { why="no QLT copy in the temporary folder"; return 1; }
  return 0
}

uninstall_missing_file() {
  installs "$1-install" install-all || return 1
  rm -f "$install_dir/Backup.ini"
  QL_ARG=$(uninstall_arg) drive "$1" uninstall-missing-file || return 1
  check_uninstalled "$1"
}

uninstall_arg() { printf '%s' "-u\"C:\\Program Files\\$folder_name\\\""; }

second_instance_uninstall() { QL_ARG=$(uninstall_arg) unchanged "$1" second-instance-uninstall; }
cmdline_install_mode() { unchanged "$1" cmdline-install-mode; }
cmdline_uninstall_forms() { QL_PLAIN='C:\Apps\Quillet' unchanged "$1" cmdline-uninstall-forms; }

uninstall_locked() {
  installs "$1-install" install-all || return 1
  QL_ARG=$(uninstall_arg) drive "$1" uninstall-locked-files || return 1
  {
    expect expect-file "$QL_FOLDER" quillet.exe paxlib9x.dll quillet.dll   # the locked ones
    expect expect-no-file "$QL_FOLDER" Setup.ini paxlibnt.dll Backup.ini Install.exe
    echo "expect-no-key \"$uninstall_root\\$soft_name\""
  } >"$work/verify.scn"
  verify "$1"
}

# plant_installation <folder under C:> <SOFTNAME> <UninstallString>: an installed folder made by
# hand (this Install.exe, stand-ins for the payloads, Setup.ini naming the entry) and an uninstall
# entry under that name with that command.
plant_installation() {
  local d=$c/$1 f
  rm -rf "$d"; mkdir -p "$d"
  cp "$exe" "$d/Install.exe"
  for f in $ql_payload_files; do printf 'x' >"$d/$f"; done
  printf '[INSTALL]\r\nSOFTNAME=%s\r\n' "$2" >"$d/Setup.ini"
  wine reg add "$uninstall_root\\$2" /v UninstallString /d "$3" /f >/dev/null 2>&1
}

# "-z" from a folder without blanks, which is not where the installer installed: the copy
# uninstalls the folder where that Install.exe lies, named without quotes.
relaunch_plain_folder() {
  plant_installation Plain 'Plain Test' 'C:\Plain\Install.exe -z'
  printf 'kept' >"$c/Plain/notes.txt"; printf 'kept' >"$work/kept.txt"
  QL_UNINSTALL_CMD='C:\Plain\Install.exe -z' drive "$1" "$here/scenarios/uninstall-roundtrip.scn" || return 1
  {
    # shellcheck disable=SC2086
    expect expect-no-file 'C:\Plain' $ql_installed_files
    printf '%s "%s"\n' 'expect-file-equals C:\Plain\notes.txt' "$(ql_winpath "$work/kept.txt")"  # not the installation's
    echo "expect-no-key \"$uninstall_root\\Plain Test\""
  } >"$work/verify.scn"
  verify "$1"
}

# A Setup.ini that names another program's uninstall entry (its command starts another
# Install.exe): the files here go, that entry stays.
foreign_entry_kept() {
  plant_installation Other 'Foreign App' '"C:\Program Files\Foreign\Install.exe" -z'
  QL_UNINSTALL_CMD='C:\Other\Install.exe -z' drive "$1" "$here/scenarios/uninstall-roundtrip.scn" || return 1
  {
    echo 'expect-no-file C:\Other\quillet.exe'
    # another program's entry, untouched
    echo "expect-reg \"$uninstall_root\\Foreign App\" UninstallString REG_SZ \"{Q}C:\\Program Files\\Foreign\\Install.exe{Q} -z\""
  } >"$work/verify.scn"
  verify "$1"
}

language_run() {  # language_run <name>
  # the IDS_NO_CAB box, from a copy whose own package name does not exist
  cp "$exe" "$c/setup/nocab.exe"
  startup_refused "{T:IDS_NO_CAB}" 'C:\setup\nocab.exe' "$1" || return 1
  QL_ARG=$(uninstall_arg) QL_LICENCE_MARKER=$L_MARKER drive "$1" language || return 1
  # the installation in this language wrote this language's library
  local ex=$work/extract-$L_NAME
  extract_package "$package" "$ex"
  cmp -s "$ex/quillet.dll" "$install_dir/quillet.dll" || { why="quillet.dll is not the $L_NAME library"; return 1; }
  # only the Startup shortcut was chosen: one link, one record
  [ -f "$startup_dir/$soft_name.lnk" ] || { why="no Startup link"; return 1; }
  [ -e "$programs_dir/$soft_name.lnk" ] && { why="a Programs link although not chosen"; return 1; }
  [ -e "$desktop_dir/$soft_name.lnk" ] && { why="a Desktop link although not chosen"; return 1; }
  local ini=$install_dir/Setup.ini
  [ -n "$(ini_value "$ini" INSTALL STARTUP)" ] || { why="INSTALL STARTUP not recorded"; return 1; }
  [ -z "$(ini_value "$ini" INSTALL PROGRAM)$(ini_value "$ini" INSTALL DESKTOP)" ] || { why="INSTALL PROGRAM/DESKTOP recorded although not chosen"; return 1; }
  return 0
}

# On Windows 98 SE the new-folder dialog refuses the name of a folder that exists there.
win98se_folder_exists() { mkdir -p "$c/setup/Existing"; win98se_options win98se-new-folder-exists "$1"; }

# ---- closing and cancelling at every point ---------------------------------------------------

# Windows 98 SE: the close under the older browse dialog, the new-folder dialog and its box.
close_win98se() { mkdir -p "$c/setup/Existing"; win98se_options close-new-folder-win98se "$1"; }

# EXECUTE and the close box at once: the installation is complete, then the wizard ends.
execute_then_close() { installs "$1" execute-then-close; }

# Over that installation: the close under the overwrite question, answered No then Yes.
close_under_box() { unchanged "$1" close-under-box && check_installed "$1"; }

# Uninstall mode, closed from its page: nothing is removed (it hands its own file over for
# deletion at the next start, which is why it runs last in its group).
close_uninstall_page() { QL_ARG=$(uninstall_arg) unchanged "$1" close-uninstall-page && check_installed "$1"; }

# Uninstall mode, EXECUTE and the close box at once: the uninstallation is complete.
uninstall_execute_then_close() {
  QL_ARG=$(uninstall_arg) drive "$1" "$here/scenarios/uninstall-execute-then-close.scn" || return 1
  check_uninstalled "$1"
}

# ---- installation failures, each in a fresh prefix -----------------------------------------------

# Nothing of an installation beyond what is named: no links, no uninstall entry, no Install.exe;
# and the further check lines given.
nothing_installed_after() {  # nothing_installed_after <scenario name> <Windows folder> [line...]
  local f
  {
    for f in "$startup_dir" "$programs_dir" "$desktop_dir"; do echo "expect-no-file \"$(winc "$f/$soft_name.lnk")\""; done
    echo "expect-no-file \"$2\\Install.exe\""
    echo "expect-no-key \"$uninstall_root\\$soft_name\""
    [ $# -le 2 ] || printf '%s\n' "${@:3}"
  } >"$work/verify.scn"
  verify "$1"
}

# The install folder's path names an existing file: the system's text, nothing written.
install_fail_file_as_folder() {
  mkdir -p "$c/Program Files"
  printf 'a file, not a folder' >"$install_dir"
  unchanged "$1" install-fail-file-as-folder || return 1
  [ "$(cat "$install_dir")" = 'a file, not a folder' ] || { why="the file in the folder's place changed"; return 1; }
}

# The Program Files folder, and so the default folder's parent, does not exist.
install_fail_missing_parent() {
  wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /d 'C:\No Such Parent' /f >/dev/null 2>&1
  QL_FOLDER="C:\\No Such Parent\\$folder_name" unchanged "$1" install-fail-missing-parent || return 1
  [ -e "$c/No Such Parent" ] && { why="the missing parent was made"; return 1; }
  return 0
}

# Payloads of the test package, extracted for this language into <dir>.
extract_package() {  # extract_package <package> <dir>
  rm -rf "$2"
  "${cabtool[@]}" extract "$(cabtool_path "$1")" "$(cabtool_path "$2")" --lcid "$L_LCID" --acp "$L_ACP" >/dev/null 2>&1
}

# Backup.ini (the fifth file) exists and is held open without sharing by the driver: Wine runs
# as root here, so a read-only attribute would not stop the open, a sharing violation does.
install_fail_locked() {
  local ex=$work/extract-locked f
  mkdir -p "$install_dir"
  printf 'held by another program' >"$install_dir/Backup.ini"
  drive "$1" install-fail-locked || return 1
  extract_package "$package" "$ex" || { why="cabtool extract failed"; return 1; }
  for f in quillet.exe Setup.ini paxlib9x.dll paxlibnt.dll; do
    cmp -s "$ex/$f" "$install_dir/$f" || { why="$f, written before the locked file, is not complete"; return 1; }
  done
  [ "$(cat "$install_dir/Backup.ini")" = 'held by another program' ] || { why="the locked Backup.ini changed"; return 1; }
  [ -e "$install_dir/quillet.dll" ] && { why="quillet.dll, after the locked file, was written"; return 1; }
  nothing_installed_after "$1" "$QL_FOLDER"
}

# A package whose fourth payload does not fit on a small disk that holds the first three.
make_big_package() {
  local pay=$work/payload-big
  rm -rf "$pay"; cp -a "$work/payload" "$pay"
  head -c 2000 /dev/urandom >"$pay/quillet.exe"
  head -c 300000 /dev/urandom >"$pay/paxlibnt.dll"
  big_package=$work/big/Install.cab
  mkdir -p "$work/big"
  "${cabtool[@]}" build "$(cabtool_path "$here/fixtures/package.manifest")" "$(cabtool_path "$big_package")" \
    --set "PAY=$(cabtool_path "$pay")" >>"$logs/cabtool.log" 2>&1
}

disk_mount=""
unmount_disk() {
  if [ -n "$disk_mount" ]; then umount "$disk_mount" 2>/dev/null || umount -l "$disk_mount" 2>/dev/null; fi
  disk_mount=""
}

# small_disk_gone: the prefix's processes ended, drive E: and the small disk gone again.
small_disk_gone() {
  end_wine "$WINEPREFIX"
  rm -f "$WINEPREFIX/dosdevices/e:"
  unmount_disk
  ql_wine_start
}

# small_disk_as_e <folder>: a 64 KiB tmpfs mounted there as drive E:, Program Files on it, and
# the large package beside the installer; 77 (skipped, with why) where mount is refused.
small_disk_as_e() {
  local mnt=$1
  make_big_package || { why="cannot build the large package"; return 1; }
  mkdir -p "$mnt"
  if ! mount -t tmpfs -o size=64k tmpfs "$mnt" 2>"$work/mount.err"; then
    why="cannot mount a small tmpfs here ($(head -c 200 "$work/mount.err"))"; return 77
  fi
  disk_mount=$mnt
  ln -sfn "$mnt" "$WINEPREFIX/dosdevices/e:"
  cp "$big_package" "$c/setup/Install.cab"
  # shellcheck disable=SC1003  # the value is E:\, the backslash ends the quoted text
  wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /d 'E:\' /f >/dev/null 2>&1
}

# A 64 KiB disk as drive E:, the Program Files folder on it: the first three payloads fit,
# the 300000 bytes of paxlibnt.dll do not. The user gives up, frees space and installs again,
# then uninstalls: nothing of ours is left on either disk, and the user's file on E: stays.
install_fail_disk_full() {
  local mnt=$work/small-disk ex=$work/extract-big f rc
  small_disk_as_e "$mnt" || return
  printf "the user's own" >"$mnt/keep.txt"
  snapshot "$work/road-before.snap"
  QL_FOLDER="E:\\$folder_name" drive "$1" "$here/scenarios/install-fail-disk-full.scn"
  rc=$?
  local d=$mnt/$folder_name
  if [ "$rc" = 0 ]; then
    rc=1
    if ! extract_package "$big_package" "$ex"; then why="cabtool extract failed"
    elif ! cmp -s "$ex/quillet.exe" "$d/quillet.exe" || ! cmp -s "$ex/Setup.ini" "$d/Setup.ini" ||
         ! cmp -s "$ex/paxlib9x.dll" "$d/paxlib9x.dll"; then why="a file written before the disk filled up is not complete"
    elif [ ! -f "$d/paxlibnt.dll" ]; then why="the partly written paxlibnt.dll is not there"
    elif [ "$(stat -c %s "$d/paxlibnt.dll")" -ge 300000 ]; then why="paxlibnt.dll is complete on a disk too small for it"
    elif [ -e "$d/Backup.ini" ] || [ -e "$d/quillet.dll" ]; then why="a file after the failed one was written"
    elif nothing_installed_after "$1" "E:\\$folder_name"; then rc=0; echo "  paxlibnt.dll: $(stat -c %s "$d/paxlibnt.dll") of 300000 bytes" >>"$logs/$1.log"
    fi
  fi
  # Space freed, installed again over what the failed run wrote, then uninstalled.
  if [ "$rc" = 0 ]; then
    rc=1
    if ! mount -o remount,size=8m "$mnt" 2>"$work/mount.err"; then why="cannot free space ($(head -c 200 "$work/mount.err"))"
    elif ! QL_FOLDER="E:\\$folder_name" drive "$1" "$here/scenarios/install-none-over.scn"; then :
    elif ! cmp -s "$ex/paxlibnt.dll" "$d/paxlibnt.dll"; then why="paxlibnt.dll is not complete after the second run"
    elif ! road_uninstall "$1"; then :
    elif ! QL_FOLDER="E:\\$folder_name" road_nothing_left "$1"; then :
    elif [ -n "$(find "$d" -mindepth 1 -printf '%f ')" ]; then why="left on E: $(find "$d" -mindepth 1 -printf '%f ')"
    elif [ "$(cat "$mnt/keep.txt")" != "the user's own" ]; then why="the user's file on E: changed"
    else rc=0
    fi
  fi
  small_disk_gone
  return "$rc"
}

# ---- quiet runs, as deployment tools start the installer -------------------------------------

# quiet_scn <command line>: quiet-run.scn for that whole command line, written in as it may hold
# Japanese, which Wine's environment does not carry here (\${QL_EXE} for the installer).
quiet_scn() {
  local s
  s=$(<"$here/scenarios/quiet-run.scn")
  printf '%s\n' "${s//QL_WRITTEN_IN/$1}" >"$work/quiet-run.scn"
  printf '%s' "$work/quiet-run.scn"
}

# quiet_log_names <log> <Windows folder>: the log names every file, both links and the entry.
quiet_log_names() {
  local f
  local -x LC_ALL=C  # the log is in the system's code page: bytes, not characters
  for f in $ql_payload_files Setup.ini; do
    grep -aq "^[0-9-]* [0-9:]* file written .*\\\\$f: 0 " "$1" || { why="the log names no written $f"; return 1; }
  done
  grep -aq 'file copied .*\\Install.exe: 0 ' "$1" || { why="the log names no Install.exe"; return 1; }
  [ "$(grep -ac "link made .*\\\\$soft_name.lnk: 0 " "$1")" = 2 ] || { why="the log names not two links"; return 1; }
  grep -aq "key written .*Uninstall\\\\$soft_name: 0 " "$1" || { why="the log names no uninstall entry"; return 1; }
}

# A quiet installation into <Windows folder> with the Startup and Desktop links and a log: the
# files, the two links, the entry with its new values, and the log naming each of them.
quiet_install() {  # quiet_install <Windows folder> <name>
  local dir=$1 k="$uninstall_root\\$soft_name" ini version publisher
  rm -f "$c/quiet run.log"
  QL_EXIT=0 drive "$2" "$(quiet_scn "{Q}\${QL_EXE}{Q} /quiet /DIR={Q}$dir{Q} /SHORTCUTS=startup,desktop /LOG={Q}C:\\quiet run.log{Q}")" || return 1
  # the version and publisher that the package's Setup.ini names (the manifest sets them)
  ini=$c/$(printf '%s' "${dir#C:\\}" | tr '\134' /)/Setup.ini
  version=$(ini_value "$ini" OTHER VERSION) publisher=$(ini_value "$ini" OTHER PUBLISHER)
  if [ -z "$version" ] || [ -z "$publisher" ]; then why="the test package names no version or publisher"; return 1; fi
  {
    # shellcheck disable=SC2086
    expect expect-file "$dir" $ql_installed_files
    echo "expect-link \"$(winc "$startup_dir/$soft_name.lnk")\" \"$dir\\quillet.exe\" -s"
    echo "expect-link \"$(winc "$desktop_dir/$soft_name.lnk")\" \"$dir\\quillet.exe\""
    echo "expect-no-file \"$(winc "$programs_dir/$soft_name.lnk")\""
    echo "expect-reg \"$k\" UninstallString REG_SZ \"{Q}$dir\\Install.exe{Q} -z\""
    echo "expect-reg \"$k\" QuietUninstallString REG_SZ \"{Q}$dir\\Install.exe{Q} -z /quiet\""
    echo "expect-reg \"$k\" DisplayVersion REG_SZ \"$version\""
    echo "expect-reg \"$k\" Publisher REG_SZ \"$publisher\""
  } >"$work/verify.scn"
  verify "$2" || return 1
  quiet_log_names "$c/quiet run.log"
}

# The same package again, quiet and without /DIR: into the first folder, one entry.
quiet_again() {  # quiet_again <Windows folder> <name>
  local n
  QL_EXIT=0 drive "$2" "$(quiet_scn "{Q}\${QL_EXE}{Q} /S /LOG={Q}C:\\quiet run.log{Q}")" || return 1
  [ -e "$install_dir" ] && { why="a second copy in the default folder"; return 1; }
  n=$(wine reg query "$uninstall_root" /s 2>/dev/null | tr -d '\r' | grep -c "DisplayName *REG_SZ *$soft_name\$")
  [ "$n" = 1 ] || { why="$n entries named $soft_name"; return 1; }
  echo "expect-reg \"$uninstall_root\\$soft_name\" InstallLocation REG_SZ \"$1\"" >"$work/verify.scn"
  verify "$2"
}

# The registered QuietUninstallString (quiet_install checked that it is this command) with a log:
# when the process has ended, the links, the entry and the six files are gone, Install.exe within
# 5 s, and the log names the entry removed by the temporary copy that does the work.
quiet_uninstall() {  # quiet_uninstall <Windows folder> <name>
  local dir=$1 i f
  rm -f "$c/quiet run.log"
  QL_EXIT=0 drive "$2" "$(quiet_scn "{Q}$dir\\Install.exe{Q} -z /quiet /LOG={Q}C:\\quiet run.log{Q}")" || return 1
  grep -aq "key removed .*Uninstall\\\\$soft_name: 0 " "$c/quiet run.log" || { why="the log names no entry removed"; return 1; }
  {
    # shellcheck disable=SC2086
    expect expect-no-file "$dir" $ql_payload_files Setup.ini
    for f in "$startup_dir" "$desktop_dir"; do echo "expect-no-file \"$(winc "$f/$soft_name.lnk")\""; done
    echo "expect-no-key \"$uninstall_root\\$soft_name\""
  } >"$work/verify.scn"
  verify "$2" || return 1
  dir=$c/$(printf '%s' "${dir#C:\\}" | tr '\134' /)
  for i in $(seq 50); do [ -e "$dir/Install.exe" ] || return 0; sleep 0.1; done
  why="Install.exe is still there 5 s after the uninstallation ended"
  return 1
}

# The refusals: unknown switch and unusable folder (1639), unwritable log (1622), no package
# (1619), another instance (1618, and 1602 for the wizard its user quits); nothing written.
quiet_refused() {
  rm -rf "$c/nocab"; mkdir -p "$c/nocab"; cp "$exe" "$c/nocab/Install.exe"
  unchanged "$1" quiet-refused
}
quiet_os() { QL_EXIT=1633 in_version win95 unchanged "$1" "$(quiet_scn "{Q}\${QL_EXE}{Q} /quiet")"; }  # unsupported
cmdline_help() { unchanged "$1" cmdline-help; }

# japanese <command...>: runs the command with a Japanese UTF-8 locale made for this run (in the
# build folder, no root needed): without a locale that glibc has, Wine's file names cannot hold
# Japanese characters, whatever the Windows code page.
japanese() {
  if [ ! -d "$build/locale/ja_JP.UTF-8" ]; then
    mkdir -p "$build/locale"
    localedef -i ja_JP -f UTF-8 "$build/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
      { why="cannot make the ja_JP.UTF-8 locale (localedef)"; return 1; }
  fi
  LOCPATH=$build/locale "$@"
}

# A full disk (the 64 KiB tmpfs as drive E:, the default folder on it): 1603 without a window,
# and the log names the file that did not fit with the system's code for a full disk.
quiet_disk_full() {
  local mnt=$work/small-disk rc=1
  small_disk_as_e "$mnt" || return
  rm -f "$c/full.log"
  if QL_EXIT=1603 drive "$1" "$(quiet_scn "{Q}\${QL_EXE}{Q} /quiet /LOG={Q}C:\\full.log{Q}")"; then
    if ! grep -aq "file written E:\\\\$folder_name\\\\paxlibnt.dll: 112 " "$c/full.log"; then
      why="the log does not name paxlibnt.dll with error 112: $(grep -a paxlibnt "$c/full.log")"
    elif ! nothing_installed_after "$1" "E:\\$folder_name"; then :
    else rc=0
    fi
  fi
  small_disk_gone
  return "$rc"
}

# ---- uninstall round trip extras -------------------------------------------------------------

# The copies of earlier uninstalls are marked for deletion; a system restart removes them.
roundtrip_reboot() {
  local pending names n
  pending=$(pending_deletes)
  names=$(qlt_copies)
  [ -n "$names" ] || { why="no QLT copy in the temporary folder"; return 1; }
  for n in $names; do
    case $pending in *"$n"*) ;; *) why="$n is not marked for deletion"; return 1 ;; esac
  done
  timeout -k 5 60 env LC_ALL="$L_LC" LANG="$L_LC" /usr/bin/wine wineboot -r >/dev/null 2>&1
  for n in $names; do
    [ -e "$user_dir/Temp/$n" ] && { why="$n is still there after the restart"; return 1; }
  done
  restore_setup
  return 0
}

# A Setup.ini edited to name files outside the shortcut folders: those stay, the rest goes.
uninstall_foreign_paths() {
  # files that the locked-files scenario could not remove would raise the overwrite question
  rm -rf "$install_dir"
  installs "$1-install" install-all || return 1
  local ini=$install_dir/Setup.ini win_ini=$c/windows/win.ini sum
  printf 'not a shortcut' >"$c/victim.txt"
  [ -f "$win_ini" ] || printf '[windows]\r\n' >"$win_ini"
  sum=$(md5sum <"$win_ini")
  python3 - "$ini" <<'PY' || { why="cannot edit Setup.ini"; return 1; }
import sys
p = sys.argv[1]
lines = open(p, "rb").read().decode("latin-1").split("\r\n")
out = []
for l in lines:
    k = l.split("=", 1)[0].strip().upper()
    if k == "STARTUP": l = "STARTUP=C:\\victim.txt"
    elif k == "DESKTOP": l = "DESKTOP=C:\\windows\\win.ini"
    out.append(l)
open(p, "wb").write("\r\n".join(out).encode("latin-1"))
PY
  [ "$(ini_value "$ini" INSTALL STARTUP)" = 'C:\victim.txt' ] || { why="Setup.ini edit did not take"; return 1; }
  road_uninstall "$1" || return 1
  [ "$(cat "$c/victim.txt" 2>/dev/null)" = 'not a shortcut' ] || { why="C:\\victim.txt was removed"; return 1; }
  [ "$(md5sum <"$win_ini" 2>/dev/null)" = "$sum" ] || { why="C:\\windows\\win.ini was removed or changed"; return 1; }
  [ -e "$programs_dir/$soft_name.lnk" ] && { why="the recorded Programs link is still there"; return 1; }
  local f
  for f in $ql_installed_files; do
    [ -e "$install_dir/$f" ] && { why="$f is still there"; return 1; }
  done
  wine reg query "$uninstall_root\\$soft_name" >/dev/null 2>&1 && { why="the uninstall entry is still there"; return 1; }
  # the two links whose record was replaced are no longer this installation's to remove
  rm -f "$startup_dir/$soft_name.lnk" "$desktop_dir/$soft_name.lnk" "$c/victim.txt"
  return 0
}

# "-z" twenty times in a row, each copy quit from its uninstall page before the next start:
# the single-instance guard never refuses one of them.
relaunch_repeated() {
  local d="$c/Program Files/Relaunch Test" scn=$work/relaunch-20.scn i t0 t1
  mkdir -p "$d"; cp "$exe" "$d/Install.exe"
  {
    echo "# generated by run.sh: twenty relaunches"
    for i in $(seq 20); do
      printf 'say "round %s"\nstart-cmdline relaunch "{Q}C:\\Program Files\\Relaunch Test\\Install.exe{Q} -z"\n' "$i"
      printf 'expect-exit-no-window\nattach copy\nexpect-page 4\nexpect-no-msgbox\nclick IDC_QUIT\nexpect-exit\n'
    done
  } >"$scn"
  t0=$(date +%s.%N)
  drive "$1" "$scn" || return 1
  t1=$(date +%s.%N)
  relaunch_seconds=$(printf '%.1f' "$(echo "$t1 - $t0" | bc)")
  echo "  twenty relaunches took $relaunch_seconds s" >>"$logs/$1.log"
  printf '      twenty relaunches took %s s\n' "$relaunch_seconds"
  [ -f "$d/Install.exe" ] || { why="QUIT removed Install.exe"; return 1; }
  return 0
}

# ---- the test package --------------------------------------------------------------------------

folder_name="Quillet E2E"
soft_name="Quillet Test"

# names_roundtrip <FOLDERNAME> <SOFTNAME> <folder> <link file> <entry> <scenario>:
# a package whose Setup.ini holds names that Windows or the profile functions change on the way
# is installed with every shortcut and uninstalled through the registered command; afterwards
# the disk and the uninstall entries are as before, but for the folder and the temporary copy.
names_roundtrip() {
  make_package "$c/setup/Install.cab" "$1" "$2" || { why="cabtool build failed (see e2e/logs/cabtool.log)"; return 1; }
  snapshot "$work/before.snap"
  QL_FOLDER="C:\\Program Files\\$3" drive "$6" "$here/scenarios/install-all.scn" || return 1
  local f
  for f in "$startup_dir/$4" "$programs_dir/$4" "$desktop_dir/$4" "$c/Program Files/$3/Install.exe"; do
    [ -f "$f" ] || { why="$f was not made"; return 1; }
  done
  road_uninstall "$6" "$5" || return 1
  left_since "$work/before.snap" "$3"
}

# The install-then-uninstall round trip through the registered command in one Windows version.
# On Windows 98 SE the copy deletes itself through command.com, which Wine does not have, and
# is handed over for deletion at the next start; there the first copy is ended by force during
# its uninstallation, and Install.exe -z started again from the folder: the relaunch itself must
# have handed the copy over, as that copy never reaches its own end. Which road that takes is
# asked of MoveFileExA, not of the reported version: Windows 98 SE answers that it cannot (and a
# WININIT.INI line follows, which the unit and contract tests cover); Wine's can, in any mode.
version_roundtrip() {  # version_roundtrip <wine version> <scenario>
  ql_set_version "$1"
  installs "$2" install-all || return 1
  # Windows 98 SE deletes at its next start what WININIT.INI's [rename] section names "NUL=":
  # another program's line there stays beside the copy's.
  local wininit=$c/windows/wininit.ini
  if [ "$1" = win98 ]; then
    printf '[rename]\r\nNUL=C:\\OTHER.TMP\r\n' >"$wininit"
    uninstall_ended_restarted "$2" || return 1
  else
    road_uninstall "$2" || return 1
  fi
  check_uninstalled "$2" || return 1
  if [ "$1" = win98 ]; then
    local lines n
    lines=$(tr -d '\r' <"$wininit")
    grep -qx 'NUL=C:\\OTHER.TMP' <<<"$lines" || { why="another program's WININIT.INI line is lost"; return 1; }
    [ "$(qlt_copies | wc -l)" -ge $((1 + restarted)) ] ||
      { why="expected a copy's file in Temp for each run: $(qlt_copies | tr '\n' ' ')"; return 1; }
    local pending
    pending=$(pending_deletes)
    for n in $(qlt_copies); do
      grep -qi "$n" <<<"$pending$lines" || { why="the copy $n is not handed over for deletion: $pending $(tr '\n' ' ' <<<"$lines")"; return 1; }
    done
    echo "  WININIT.INI: $(tr '\n' ' ' <<<"$lines"); pending: $pending" >>"$logs/$2.log"
    return 0
  fi
  case $(pending_deletes) in
    *QLT*) ;;
    *) why="the temporary copy is not marked for deletion"; return 1 ;;
  esac
}

# ---- roads: installing again, ended by force, started again -------------------------------------

# The Startup link of the test package, in Windows form.
road_link() { winc "$startup_dir/$soft_name.lnk"; }

# road_uninstall <name> [entry] [scenario]: the command registered under the entry (by default
# the test package's), run by the scenario (by default to its end).
# uninstall_ended_restarted <scenario>: the registered uninstallation ended by force once the
# Startup link is gone, then Install.exe -z started again from the folder and run to its end.
# The kill may land only after the run has deleted Install.exe as well (a few milliseconds
# later): then there is nothing to start again, and what must hold after it holds all the same.
# restarted says whether it was started again.
restarted=0
uninstall_ended_restarted() {
  restarted=0
  QL_LINK=$(road_link) road_uninstall "$1" "" uninstall-ended || return 1
  [ -f "$c/Program Files/$folder_name/Install.exe" ] || return 0
  restarted=1
  drive "$1" uninstall-restarted
}

road_uninstall() {
  local cmd
  cmd=$(reg_value "$uninstall_root\\${2:-$soft_name}" UninstallString)
  [ -n "$cmd" ] || { why="no UninstallString registered under '${2:-$soft_name}'"; return 1; }
  QL_UNINSTALL_CMD=$cmd drive "$1" "${3:-uninstall-roundtrip}"
}

# left_since <before-snapshot> <folder under Program Files>: the disk and the uninstall entries
# are as in the snapshot, but for that folder and the temporary copies.
left_since() {
  snapshot "$work/after.snap"
  local d
  d=$(diff "$1" "$work/after.snap" | grep '^[<>]' |
      grep -v -e "^> \./Program Files/$2\$" -e '/Temp/QLT[^/]*\.tmp [0-9]*$' | head -5 | tr '\n' ' ')
  [ -z "$d" ] || { why="left or removed: $d"; return 1; }
}

# road_nothing_left <name>: the disk and the uninstall entries are as before the road's first run,
# but for the folder and the temporary copies, each of which is marked for deletion.
road_nothing_left() {
  check_uninstalled "$1" || return 1
  left_since "$work/road-before.snap" "$folder_name" || return 1
  local n pending
  pending=$(pending_deletes)
  for n in $(qlt_copies); do
    case $pending in *"$n"*) ;; *) why="$n is not marked for deletion"; return 1 ;; esac
  done
}

# road_over <name> <scenario> [step]: the scenario (and the step after it), then an installation
# with no shortcut into the same folder, then the uninstallation; nothing is left.
road_over() {
  snapshot "$work/road-before.snap"
  drive "$1" "$2" || return 1
  ${3:-:}
  drive "$1" install-none-over || return 1
  road_uninstall "$1" || return 1
  road_nothing_left "$1"
}
# All three shortcuts first: the uninstallation removes the shortcuts of the first run too.
road_reinstall_fewer() { road_over "$1" install-all; }
# An installation ended by force after its first shortcut first. The kill lands where it may,
# mostly before the link's save has written anything or after it has written all: a link that
# holds more is cut to what a kill in the middle of the save leaves, its first 100 bytes.
road_install_ended() { QL_LINK=$(road_link) road_over "$1" install-ended-after-link cut_link; }
cut_link() { truncate -s '<100' "$startup_dir/$soft_name.lnk"; }

# An uninstallation ended by force after its first shortcut, then started again from the folder.
road_uninstall_ended() {
  snapshot "$work/road-before.snap"
  drive "$1" install-all || return 1
  uninstall_ended_restarted "$1" || return 1
  road_nothing_left "$1"
}

# A second installation in another folder takes an entry of its own and leaves the first one's
# as it was, even where the first one's Install.exe cannot be reached; each uninstalls itself
# alone.
road_second_installation() {
  snapshot "$work/road-before.snap"
  local first='"C:\Program Files\Install.exe" -z' second
  # the first into Program Files itself, quietly and with no shortcut
  printf '%s\n' "start first \${QL_EXE} /quiet \"/DIR={Q}C:\\Program Files{Q}\"" 'expect-exit 0' >"$work/first.scn"
  drive "$1-first" "$work/first.scn" || return 1
  # Its Install.exe out of reach (a drive not there now), the wizard proposes no upgrade in place.
  mv "$c/Program Files/Install.exe" "$work/first-Install.exe"
  drive "$1" install-all || return 1
  mv "$work/first-Install.exe" "$c/Program Files/Install.exe"
  second=$(reg_value "$uninstall_root\\$soft_name 2" UninstallString)
  [ "$second" = "\"$QL_FOLDER\\Install.exe\" -z" ] || { why="second entry: '$second'"; return 1; }
  [ "$(reg_value "$uninstall_root\\$soft_name" UninstallString)" = "$first" ] || { why="the first entry changed"; return 1; }
  QL_UNINSTALL_CMD=$second drive "$1-second-gone" uninstall-roundtrip || return 1
  # shellcheck disable=SC2086
  {
    expect expect-no-file "$QL_FOLDER" $ql_installed_files
    expect expect-file 'C:\Program Files' $ql_installed_files
    echo "expect-no-key \"$uninstall_root\\$soft_name 2\""
    echo "expect-reg \"$uninstall_root\\$soft_name\" UninstallString REG_SZ \"{Q}C:\\Program Files\\Install.exe{Q} -z\""
  } >"$work/verify.scn"
  verify "$1" || return 1
  QL_UNINSTALL_CMD=$first drive "$1-first-gone" uninstall-roundtrip || return 1
  road_nothing_left "$1"
}

# Another program's Install.exe in the chosen folder is asked about, and kept on No.
road_foreign_installer() {
  mkdir -p "$install_dir"
  printf 'MZ another program' | tee "$work/foreign.exe" >"$install_dir/Install.exe"
  QL_FOREIGN=$(ql_winpath "$work/foreign.exe") drive "$1" install-foreign-installer || return 1
  {
    # shellcheck disable=SC2086
    expect expect-no-file "$QL_FOLDER" $ql_payload_files '~ql-rec.jnl'
    echo "expect-no-key \"$uninstall_root\\$soft_name\""
  } >"$work/verify.scn"
  local rc=0
  verify "$1" || rc=1
  rm -rf "$install_dir"
  return "$rc"
}

# ---- main --------------------------------------------------------------------------------------

blocked=""
group_failed=0
package=$work/Install.cab
if [ ! -f "$driver" ]; then blocked="blocked: e2e_driver.exe not built ($driver)"; fi
if [ ! -f "$exe" ]; then blocked="blocked: Install.exe not built ($exe)"; fi
if ! command -v wine >/dev/null || ! command -v Xvfb >/dev/null; then blocked="blocked: wine or Xvfb missing"; fi

# A prefix that cannot be made blocks every scenario, which then reports so, rather than ending
# the run without a count: what the sourced file runs may fail here.
# shellcheck disable=SC1091
source "$root/scripts/wine-env.sh" "$build" "${work#"$build"/}/prefix-setup" >/dev/null 2>&1 ||
  blocked=${blocked:-"blocked: the Wine prefix could not be made"}
# shellcheck source=tests/lib/wine-scenarios.sh
source "$root/tests/lib/wine-scenarios.sh"
drive_prepare() { restore_setup; }
on_exit=(unmount_disk end_group)
trap cleanup EXIT
trap 'exit 130' INT TERM
# The driver and the installers it starts run under Wine's heap checking (QL_HEAP=0: without).
test_winedebug=$(ql_test_winedebug)
if ql_heap_on; then echo "e2e: under Wine's heap checking (WINEDEBUG=$test_winedebug)"; fi
if [ -z "$blocked" ]; then
  # the colon becomes a blank in the default folder; the name loses its extension
  if ! make_package "$package" 'Quillet:E2E' 'Quillet Test.v1' $'[KEEP]\r\nNOTE=left alone\r\n'; then
    blocked="blocked: the test package could not be built (see e2e/logs/cabtool.log)"
  fi
fi
# One X server holds every screen size tried: what the installer sees is the size of its prefix's
# Wine desktop.
desktop_size=1024x768
# Each worker looks for a free display in a range of its own: two servers started at once on one
# number would leave both workers drawing on one screen.
worker=${shard%%/*}
if [ -z "$blocked" ] && ! ql_start_xvfb $((91 + 20 * ${worker:-0})) 1280x1024x24; then blocked="blocked: no free X display for Xvfb"; fi
rm -rf "$work/prefix-setup"

# Start-up: the refusals, in English.
group startup en
scenario no-package                  no_package
scenario renamed-installer           other_name
scenario package-47-bytes            damaged 47
scenario package-48-bytes            damaged 48
scenario package-payload-beyond-end  damaged beyond
scenario package-payload-size-0      damaged size0
scenario package-no-language         damaged count0
scenario os-win95                    os_refused win95
scenario os-win98-first-edition      os_refused win98fe
scenario os-winme                    os_refused winme
scenario os-nt40                     os_refused nt40
scenario os-win98se-runs             os_accepted win98
scenario os-win98se-options          win98se_options win98se-options
scenario os-win98se-new-folder       win98se_options win98se-new-folder
scenario os-win98se-folder-exists    win98se_folder_exists
scenario os-win2k-runs               os_accepted win2k
scenario os-winxp-runs               os_accepted winxp
scenario second-instance             second_instance
scenario second-instance-uninstall   second_instance_uninstall
scenario cmdline-not-a-flag          cmdline_install_mode
scenario cmdline-uninstall-forms     cmdline_uninstall_forms

# The English wizard: no-write roads, then install, uninstall page, reinstall, round trip.
group wizard en
scenario licence-page                no_write_scenario licence-page
scenario navigation-0-1-2-1-0        no_write_scenario navigation
scenario options-refer-folder        no_write_scenario options-refer-folder
scenario install-all-shortcuts       install_all
scenario uninstall-page-quit         uninstall_quit
scenario reinstall-overwrite-question reinstall
scenario uninstall-roundtrip         uninstall_roundtrip
scenario uninstall-file-missing      uninstall_missing_file
scenario uninstall-files-locked      uninstall_locked
scenario relaunch-plain-folder       relaunch_plain_folder
scenario foreign-entry-kept          foreign_entry_kept
scenario uninstall-roundtrip-restart  roundtrip_reboot
scenario uninstall-foreign-paths     uninstall_foreign_paths
scenario relaunch-20-times           relaunch_repeated

# Closing and cancelling at every point a user can: each ends cleanly, writing nothing unasked.
group close en
scenario close-each-page             no_write_scenario close-each-page
scenario close-refer-folder          no_write_scenario close-refer-folder
scenario close-new-folder-win98se    close_win98se
scenario execute-then-close          execute_then_close
scenario close-under-box             close_under_box
scenario close-uninstall-page        close_uninstall_page
scenario uninstall-execute-then-close uninstall_execute_then_close

# Installation failures from the wizard, each in a fresh prefix.
group fail-file en
scenario install-fail-file-as-folder install_fail_file_as_folder
group fail-parent en
scenario install-fail-missing-parent install_fail_missing_parent
group fail-locked en
scenario install-fail-locked-file    install_fail_locked
group fail-disk en
scenario install-fail-disk-full      install_fail_disk_full

# Quiet runs, as deployment tools start the installer: no window at any moment, the exit code.
group quiet en
scenario quiet-install-blank-folder  quiet_install 'C:\Program Files\Quiet Place'
scenario quiet-again-same-folder     quiet_again 'C:\Program Files\Quiet Place'
scenario quiet-uninstall             quiet_uninstall 'C:\Program Files\Quiet Place'
scenario quiet-refused               quiet_refused
scenario quiet-os-win95              quiet_os
scenario cmdline-help                cmdline_help
group quiet-ja ja
scenario quiet-install-japanese      japanese quiet_install 'C:\Program Files\ソフト 置き場'
scenario quiet-uninstall-japanese    japanese quiet_uninstall 'C:\Program Files\ソフト 置き場'
group quiet-disk en
scenario quiet-disk-full             quiet_disk_full

# Names that Windows or the profile functions change: a folder ending in a replaced character,
# dots inside the link name, a blank before the extension.
group names en
scenario names-folder-ends-replaced  names_roundtrip 'Quillet?' 'Quillet.exe' 'Quillet' 'Quillet.lnk' 'Quillet'
scenario names-dots-in-link-name     names_roundtrip 'Quillet Dots' 'Quillet... Pro.exe' 'Quillet Dots' 'Quillet... Pro.lnk' 'Quillet... Pro'
scenario names-blank-before-ext      names_roundtrip 'Quillet Blank' 'Quillet .exe' 'Quillet Blank' 'Quillet .lnk' 'Quillet'

# The round trip in each Windows version that Wine offers and the installer supports.
for version in win98 win2k winxp win7 win10; do
  group "version-$version" en
  scenario "roundtrip-$version"        version_roundtrip "$version"
done

# Roads to the uninstaller: installing again with fewer shortcuts, an installation and an
# uninstallation ended by force.
group roads en
scenario road-reinstall-fewer-shortcuts road_reinstall_fewer
scenario road-install-ended-by-force  road_install_ended
scenario road-uninstall-ended-by-force road_uninstall_ended
scenario road-second-installation    road_second_installation
scenario road-foreign-installer      road_foreign_installer

# ---- the signed installer --------------------------------------------------------------------

# Install.exe signed as a release signs it (scripts/sign.sh, here with a throwaway certificate)
# installs and uninstalls as the unsigned one does: its copy in the installation folder and the
# temporary copy the uninstallation runs from are byte for byte the signed file and verify, so
# nothing on the way reads or rewrites the file in a way a signature breaks.
signed_verifies() {  # signed_verifies <file> <scenario name>
  osslsigncode verify -in "$1" -CAfile "$work/sign/throwaway-cert.pem" >>"$logs/$2.log" 2>&1
}
signed_steps() {
  signed_verifies "$c/setup/Install.exe" "$1" || { why="the signed Install.exe does not verify"; return 1; }
  # Install.exe in the folder is byte for byte $exe, the signed file
  installs "$1" install-all || return 1
  signed_verifies "$install_dir/Install.exe" "$1" || { why="the installed Install.exe does not verify"; return 1; }
  road_uninstall "$1" || return 1
  check_uninstalled "$1" || return 1
  local copies copy
  # the copy that ran stays hidden in the temporary folder until the next start
  copies=$(find "$user_dir/Temp" -maxdepth 1 -iname 'QLT*.tmp')
  [ "$(grep -c . <<<"$copies")" = 1 ] || { why="not one QLT copy in the temporary folder: $copies"; return 1; }
  copy=$copies
  cmp -s "$copy" "$exe" || { why="the temporary copy differs from the signed file"; return 1; }
  signed_verifies "$copy" "$1" || { why="the temporary copy does not verify"; return 1; }
}
signed_roundtrip() {
  command -v osslsigncode >/dev/null || { why="osslsigncode missing (scripts/deps.sh)"; return 1; }
  local unsigned=$exe rc
  env -u SIGN_PKCS12 -u SIGN_CERT -u SIGN_KEY -u SIGN_PASS -u SIGN_CAFILE -u SIGN_TIMESTAMP \
    bash "$root/scripts/sign.sh" "$unsigned" "$work/signed/Install.exe" "$work/sign" >>"$logs/$1.log" 2>&1 ||
    { why="signing failed (see ${logs#"$build"/}/$1.log)"; return 1; }
  exe=$work/signed/Install.exe
  cp "$exe" "$c/setup/Install.exe"
  signed_steps "$1"; rc=$?
  exe=$unsigned
  cp "$exe" "$c/setup/Install.exe"
  return "$rc"
}
group signed en
scenario signed-install-uninstall    signed_roundtrip

# Every page and a message box in each language.
for lang in en de fr it ja zh_CN zh_TW; do
  group "lang-$lang" "$lang"
  scenario "language-$lang"            language_run
done
end_group

# A screen lower than the page, on an X server of that size (the previous one is stopped first).
small_screen() {
  snapshot "$work/before.snap"
  drive "$1" "$here/scenarios/small-screen.scn" || return 1
  nothing_written "$work/before.snap"
}
desktop_size=640x480
group small-screen en
scenario small-screen-640x480        small_screen
end_group

# The frame on an 800 x 600 and a 1280 x 1024 screen: at the top left, fitted to the page.
frame_fits() {  # frame_fits <screen> <name>
  snapshot "$work/before.snap"
  QL_SCREEN=$1 drive "$2" "$here/scenarios/frame-fits-page.scn" || return 1
  nothing_written "$work/before.snap"
}
for screen in 800x600 1280x1024; do
  desktop_size=$screen
  group "screen-$screen" en
  scenario "frame-$screen"              frame_fits "$screen"
  end_group
done

if [ -n "$shard" ]; then
  echo "$passed $failed $skipped" >"$work/counts"
  if [ "$failed" = 0 ]; then exit 0; fi
  exit 1
fi
convert_shots
echo "e2e: $(( $(date +%s) - started_at )) s; screenshots in $shots, logs in $logs"
ql_summary || exit 1
exit 0
}
