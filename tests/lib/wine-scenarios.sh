# shellcheck shell=bash
# What the Wine scenario scripts (tests/e2e/run.sh, tests/hardening/run.sh) share: running the
# driver on a scenario, building a test package, running and reporting one case, and ending
# Wine and X on the way out. Sourced after scripts/wine-env.sh. The caller sets build, here (the
# folder of its scenario files), exe, driver, work, logs, shots and test_winedebug, and may set
#   drive_timeout  seconds one driver run may take (240)
#   shot_prefix    the name of the picture taken when a run fails starts with it ("FAIL-")
#   L_LC           the locale Wine runs in (C.UTF-8)
#   on_exit        functions that cleanup runs first, to undo what a case may have left behind
# and may define drive_prepare, run before every driver run.
# The caller's variables, listed above, are read here; those set here are read by the caller.
# shellcheck disable=SC2154,SC2034

drive_timeout=${drive_timeout:-240}
shot_prefix=${shot_prefix:-FAIL-}
L_LC=${L_LC:-C.UTF-8}
uninstall_root=$ql_uninstall_root
why="" mem_fault="" case_rc=0
on_exit=()

# Wine gets the case's locale; the script keeps its own (those locales need not exist here).
wine() { env LC_ALL="$L_LC" LANG="$L_LC" /usr/bin/wine "$@"; }
wineserver() { env LC_ALL="$L_LC" LANG="$L_LC" /usr/bin/wineserver "$@"; }

drive_prepare() { :; }

# end_wine <prefix>: every process of the prefix ends, and its server with them (waited for at
# most 30 s: a server kept alive by a hung process must not hold the run).
end_wine() {
  local p=$1
  if [ -z "$p" ] || [ ! -d "$p" ]; then return 0; fi
  WINEPREFIX=$p wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$p timeout 30 /usr/bin/wineserver -w >/dev/null 2>&1 || true
}

# drive <name> <scenario>: the driver runs a scenario file (a path, or a name of $here/scenarios);
# its transcript goes on in logs/<name>.log and why says why a run failed. A crash or a heap
# error anywhere in the run fails it and stays in mem_fault, so that the case fails even when it
# goes on another way after the failed run.
drive() {
  drive_prepare
  local scn=$2 log=$logs/$1.log rc=0 fault
  [ -f "$scn" ] || scn=$here/scenarios/$2.scn
  QL_E2E_FAILSHOT=$(ql_winpath "$shots/$shot_prefix$1.bmp") WINEDEBUG=$test_winedebug \
    timeout -k 5 "$drive_timeout" env LC_ALL="$L_LC" LANG="$L_LC" /usr/bin/wine "$driver" \
    "$(ql_winpath "$scn")" >>"$log" 2>&1 || rc=$?
  if [ "$rc" != 0 ]; then
    why="driver exit $rc (see ${log#"$build"/}): $(grep -m1 '^FAILED' "$log" || true)"
    if [ "$rc" = 124 ]; then why="driver timed out (see ${log#"$build"/})"; fi
  fi
  fault=$(ql_memory_faults "$log" | head -1 || true)
  if [ -n "$fault" ]; then
    mem_fault="$fault (see ${log#"$build"/})"
    if [ "$rc" = 0 ]; then rc=1; fi
  fi
  if [ "$rc" != 0 ]; then
    # a run that failed midway may leave installer processes behind
    end_wine "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1 || true
  fi
  return "$rc"
}

# run_case <name> <command...>: runs one case and reports it; case_rc holds its status (0 passed,
# 77 skipped, other failed). A case is a chain of checks that each answer with a status and say
# why in $why: errexit does not reach into it (it runs on the left of ||), and its pipelines
# answer with their last command, as the checks are written.
run_case() {
  local name=$1
  shift
  why="" mem_fault="" case_rc=0
  set +o pipefail
  "$@" || case_rc=$?
  set -o pipefail
  if [ -n "$mem_fault" ]; then
    why="memory fault: $mem_fault"
    case_rc=1
  fi
  ql_report "$name" "$case_rc"
}

# The prefix's folders: c (drive C), user_dir (the user's profile), programs_dir, startup_dir,
# desktop_dir and temp_dir.
prefix_dirs() {
  local d
  c=$WINEPREFIX/drive_c
  user_dir=""
  for d in "$c"/users/*; do
    if [ "${d##*/}" != Public ]; then
      user_dir=$d
      break
    fi
  done
  programs_dir="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
  # Wine spells it StartUp
  startup_dir=$(find "$programs_dir" -maxdepth 1 -iname startup | head -1)
  desktop_dir=$user_dir/Desktop
  temp_dir=$user_dir/AppData/Local/Temp
}

# cabtool: the native one when built, else the Windows one under Wine.
if [ -x "$build/native/tools/cabtool/cabtool" ]; then
  cabtool=("$build/native/tools/cabtool/cabtool")
  cabtool_path() { printf '%s' "$1"; }
else
  cabtool=(wine "$build/win/tools/cabtool/cabtool.exe")
  cabtool_path() { ql_winpath "$1"; }
fi

# make_package <out.cab> <FOLDERNAME> <SOFTNAME> [more Setup.ini lines]: the test package of
# tests/e2e/fixtures/package.manifest with that Setup.ini. Its payloads are made once per run:
# small files of random bytes, a library and a licence for each language, each licence naming
# its language (EN-LICENCE and so on).
make_package() {
  local pay=$work/payload l
  if [ "${ql_payload_made:-}" != "$pay" ]; then
    rm -rf "$pay"
    mkdir -p "$pay"
    head -c 70000 /dev/urandom >"$pay/quillet.exe"
    head -c 3000 /dev/urandom >"$pay/paxlib9x.dll"
    head -c 5000 /dev/urandom >"$pay/paxlibnt.dll"
    printf '[BACKUP]\r\nCOUNT=0\r\n' >"$pay/Backup.ini"
    for l in en de fr it ja zh_CN zh_TW; do
      head -c 2000 /dev/urandom >"$pay/$l.dll"
      printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 {\\b Quillet licence} \\cf1 %s\\cf0\\par Test text of the end-to-end package.\\par}' \
        "${l^^}-LICENCE" >"$pay/$l.rtf"
    done
    ql_payload_made=$pay
  fi
  printf '[OTHER]\r\nFOLDERNAME=%s\r\nSOFTNAME=%s\r\n%s' "$2" "$3" "${4:-}" >"$pay/Setup.ini"
  "${cabtool[@]}" build "$(cabtool_path "$root/tests/e2e/fixtures/package.manifest")" \
    "$(cabtool_path "$1")" --set "PAY=$(cabtool_path "$pay")" >>"$logs/cabtool.log" 2>&1
}

# cleanup: on the way out, the functions of on_exit, then the prefix's processes and the X
# server end.
cleanup() {
  local f
  for f in "${on_exit[@]}"; do "$f" || true; done
  end_wine "${WINEPREFIX:-}"
  ql_stop_xvfb || true
}
