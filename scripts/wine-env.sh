# shellcheck shell=bash
# Sourced by the test and demo scripts: a private 32-bit Wine prefix under the build folder,
# never the user's own, and what those scripts share: the X display, the Windows version
# switch, the pass/fail report. Usage: source scripts/wine-env.sh <build-dir> [prefix-name]
# After sourcing: WINEPREFIX is ready (ql_wine_start starts its server, ql_wine_stop stops it).
ql_build=${1:?build dir}
ql_prefix_name=${2:-wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# Wine's menu builder turns every link saved in a special folder into a Linux .desktop file,
# written later by a process of its own: nothing a Windows user has, and a file that may land
# on the disk while a test compares it with before.
# Off also when the caller brings overrides of its own.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
case $WINEDLLOVERRIDES in
  *winemenubuilder*) ;;
  *) WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" ;;
esac
# The language whose texts (tests/win-resources/ExpectedTexts.h) the end-to-end driver expects
# where a scenario writes {T:NAME}: English unless a run says otherwise.
export QL_LCID=${QL_LCID:-1033}
# The seven files an installation makes (kInstalledFiles of src/package/Payload.h), and the five
# of them that are payloads written as they are. (Read by the scripts that source this file.)
# shellcheck disable=SC2034
ql_installed_files="quillet.exe Setup.ini paxlib9x.dll paxlibnt.dll Backup.ini quillet.dll Install.exe"
# shellcheck disable=SC2034
ql_payload_files="quillet.exe paxlib9x.dll paxlibnt.dll Backup.ini quillet.dll"
mkdir -p "$ql_build"
ql_build=$(cd "$ql_build" && pwd)
export QL_TEMPLATE_PREFIX="$ql_build/wineprefix-template"
export WINEPREFIX="$ql_build/$ql_prefix_name"

# The pages are drawn for "MS UI Gothic" 9 pt, which Wine does not have; its own stand-in is
# wider, and German, French, Italian and English texts then clip or wrap. IPAPGothic
# (fonts-ipafont-gothic) follows the metrics of the Windows Japanese UI fonts, so the prefix
# shows what a Windows user sees. Like those fonts it draws the backslash as a yen sign.
# As Windows links MS UI Gothic to its Chinese fonts, the stand-in is linked to WenQuanYi
# (fonts-wqy-microhei) for the Chinese characters it lacks; Wine keys the link on the name of
# the font it really uses. Without the link they show as empty boxes.
ql_font_link='wqy-microhei.ttc,WenQuanYi Micro Hei'
ql_has_font_settings() {
  grep -q '^"MS UI Gothic"="IPAPGothic"' "$1/user.reg" 2>/dev/null &&
    grep -qF "\"IPAPGothic\"=str(7):\"$ql_font_link" "$1/system.reg" 2>/dev/null
}
ql_font_settings() {
  WINEPREFIX="$1" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' \
    /d IPAPGothic /f </dev/null >/dev/null 2>&1
  WINEPREFIX="$1" wine reg add \
    'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v IPAPGothic /t REG_MULTI_SZ /d "$ql_font_link" /f </dev/null >/dev/null 2>&1
  # Written to the .reg files when the prefix's server ends; never wait for ever on one kept
  # alive (a prefix left without them gets them the next time).
  WINEPREFIX="$1" timeout 60 wineserver -w || true
}

# A fresh prefix is made once (about 10 s) and copied for every later use (about 3 s).
ql_make_template() {
  if [ ! -f "$QL_TEMPLATE_PREFIX/system.reg" ]; then
    rm -rf "$QL_TEMPLATE_PREFIX"
    WINEPREFIX="$QL_TEMPLATE_PREFIX" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$QL_TEMPLATE_PREFIX" wineserver -w
  fi
  # Also a template made before the font setting existed.
  ql_has_font_settings "$QL_TEMPLATE_PREFIX" || ql_font_settings "$QL_TEMPLATE_PREFIX"
  ql_crash_exits_in "$QL_TEMPLATE_PREFIX"
  # The caption's buttons are glyphs of Marlett; Wine does not find its own copy of that font
  # where Debian puts it, and draws the letters instead ("r" for the close box).
  local marlett=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$marlett" ] && [ ! -f "$QL_TEMPLATE_PREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
    mkdir -p "$QL_TEMPLATE_PREFIX/drive_c/windows/Fonts"
    cp "$marlett" "$QL_TEMPLATE_PREFIX/drive_c/windows/Fonts/"
  fi
}

# ql_fresh_prefix <path>: a new prefix at <path> copied from the template. The system's programs,
# libraries and fonts (about 550 MB, copied for every scenario group before) are hard links to
# the template's: nothing writes to them once the template is made. Every other file (the
# registry, profile files, the users' folders) is a copy of its own.
ql_fresh_prefix() {
  ql_make_template
  rm -rf "$1"
  cp -al "$QL_TEMPLATE_PREFIX" "$1"
  python3 - "$1" <<'PY'
import os, shutil, sys
shared = (".dll", ".exe", ".drv", ".sys", ".ocx", ".acm", ".cpl", ".tlb", ".ttf", ".fon", ".nls")
for folder, _, files in os.walk(sys.argv[1]):
    for name in files:
        path = os.path.join(folder, name)
        if os.path.islink(path) or name.lower().endswith(shared):
            continue
        shutil.copy2(path, path + ".ql-copy")
        os.replace(path + ".ql-copy", path)
PY
  # wineboot links Desktop, Documents and the like to the real home folder; a test that makes
  # a Desktop shortcut must write inside the prefix, never into the user's home.
  local d
  for d in "$1"/drive_c/users/*/*; do
    if [ -L "$d" ]; then rm -f "$d"; mkdir -p "$d"; fi
  done
}

# ql_virtual_desktop <prefix> <WxH>: every program of the prefix runs inside one Wine desktop
# window of that size, whose frames Wine draws itself, caption and borders included, as a user
# sees them; screenshots then show them. Under a bare X server (no window manager) Wine also
# waits up to 2 s at every closed frame for a withdraw that never comes; inside the desktop it
# does not. Written into the .reg file before the prefix's server starts: a desktop already
# running keeps its size.
ql_virtual_desktop() {
  python3 -c '
import sys
path, size = sys.argv[1], sys.argv[2]
lines = open(path, encoding="utf-8", errors="surrogateescape").read().split("\n")
def put(key, name, value):
    head = "[" + key.replace("\\", "\\\\") + "]"
    entry = "\"%s\"=\"%s\"" % (name, value)
    for i, l in enumerate(lines):
        if l.startswith(head + " ") or l == head:
            j = i + 1
            while j < len(lines) and lines[j].strip() and not lines[j].startswith("["):
                if lines[j].startswith("\"%s\"=" % name):
                    lines[j] = entry
                    return
                j += 1
            lines.insert(j, entry)
            return
    lines.extend(["", head + " 0", entry, ""])
put(r"Software\Wine\Explorer", "Desktop", "Default")
put(r"Software\Wine\Explorer\Desktops", "Default", size)
open(path, "w", encoding="utf-8", errors="surrogateescape").write("\n".join(lines))
' "$1/user.reg" "$2"
}

ql_wine_start() { wineserver -p >/dev/null 2>&1 || true; }
ql_wine_stop() { wineserver -k >/dev/null 2>&1 || true; }

# Memory checking of the Windows build. There is no AddressSanitizer for it; Wine's heap
# checking comes close: it validates the heap and fills freed blocks with 0xFEEEFEEE, so that a
# use after free faults at once. QL_HEAP=0 runs without it.
ql_heap_debug="-all,err+heap,warn+heap,err+seh"
ql_heap_on() { [ "${QL_HEAP:-1}" != 0 ]; }
# The WINEDEBUG value for the programs under test: heap checking unless QL_HEAP=0.
ql_test_winedebug() { if ql_heap_on; then printf '%s' "$ql_heap_debug"; else printf '%s' "${WINEDEBUG:--all}"; fi; }

# ql_crash_exits_in <prefix>: an unhandled exception ends the process at once, with Wine's
# backtrace on stderr, instead of waiting in a debugger or behind a crash dialog. Done once.
ql_crash_exits_in() {
  grep -q '"ShowCrashDialog"=dword:00000000' "$1/user.reg" 2>/dev/null && return 0
  # (a prefix may have no debugger set)
  WINEPREFIX="$1" wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 </dev/null || true
  WINEPREFIX="$1" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
  WINEPREFIX="$1" wineserver -w
}

# ql_memory_faults <log>: prints the lines of a Wine log that tell of a crash or a heap error
# (an access violation, a page fault, a heap check); fails when there are none. A request that
# the heap refuses for want of room is no fault: the program's answer to it is what is tested.
ql_memory_faults() {
  grep -aE 'page fault|Unhandled exception|c0000005|err:heap|warn:heap|err:seh' "$1" |
    grep -avE 'warn:heap:allocate_region Could not allocate'
}

# ---- the X display ------------------------------------------------------------------------------

ql_xvfb_pid=""
# ql_start_xvfb <first display number> [WxHxD]: a private Xvfb on the first free display from that
# number on; exports DISPLAY. ql_stop_xvfb ends it.
ql_start_xvfb() {
  local n
  for n in $(seq "$1" $(($1 + 59))); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${2:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
    ql_xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    # An Xvfb that lost the display to another one started at the same moment ends at once,
    # while the other's socket is already there: only a server still running a moment later
    # is ours.
    sleep 0.3
    if kill -0 "$ql_xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"; return 0
    fi
    ql_xvfb_pid=""
  done
  return 1
}
ql_stop_xvfb() {
  if [ -n "$ql_xvfb_pid" ]; then kill "$ql_xvfb_pid" 2>/dev/null; wait "$ql_xvfb_pid" 2>/dev/null; fi
  ql_xvfb_pid=""
}

# ql_winpath <unix path>: the same path as a Windows program sees it (drive Z:).
ql_winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# ---- the Windows version ---------------------------------------------------------------------

# ql_set_version <Wine mode> | win98fe: what GetVersionEx reports to the next process started.
ql_set_version() {
  if [ "$1" = win98fe ]; then
    # Wine has no first-edition mode: with no configured mode and no NT version in the registry,
    # it reports what the Windows 95 family keys say. (Either value may be gone already.)
    wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion /f >/dev/null 2>&1 || true
    wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v VersionNumber /d 4.10.1998 /f >/dev/null 2>&1
    wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v SubVersionNumber /d ' ' /f >/dev/null 2>&1
  else
    wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1
  fi
}
# ql_restore_version: back to the prefix's own version (Windows 7), also after win98fe.
ql_restore_version() {
  wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion /d 6.1 /f >/dev/null 2>&1
}

# ---- what a run changed -----------------------------------------------------------------------

ql_uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# ql_snapshot <file>: every file (with its size) and folder of drive C but the Windows folder, and
# the uninstall entries.
ql_snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -type f -printf '%p %s\n' -o -printf '%p\n' |
    LC_ALL=C sort) >"$1"
  wine reg query "$ql_uninstall_root" /s 2>/dev/null | tr -d '\r' >>"$1"
}
# ql_unchanged_since <snapshot> [regex of lines to leave out]: nothing was written, resized or
# removed since; otherwise why names the first differences.
ql_unchanged_since() {
  ql_snapshot "$1.after"
  local d
  d=$(diff "$1" "$1.after" | grep '^[<>]' | { if [ -n "${2:-}" ]; then grep -vE "$2"; else cat; fi; } | head -5 | tr '\n' ' ')
  if [ -n "$d" ]; then why="${why:+$why; }written, resized or removed: $d"; return 1; fi
  return 0
}

# ---- the pass/fail report --------------------------------------------------------------------

# ql_report <name> <rc>: one line per check, counted in passed/failed/skipped; rc 0 passes, 77
# skips, anything else fails; $why says why. ql_summary prints the counts and fails on a failure.
passed=0 failed=0 skipped=0 why=""
ql_report() {
  if [ "$2" = 0 ]; then passed=$((passed + 1)); printf 'PASS  %s\n' "$1"
  elif [ "$2" = 77 ]; then skipped=$((skipped + 1)); printf 'SKIP  %s: %s\n' "$1" "$why"
  else failed=$((failed + 1)); printf 'FAIL  %s: %s\n' "$1" "$why"; fi
}
ql_summary() { echo "$passed passed, $failed failed, $skipped skipped"; [ "$failed" = 0 ]; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  ql_fresh_prefix "$WINEPREFIX"
elif ! ql_has_font_settings "$WINEPREFIX"; then
  # A prefix kept from before the font setting existed.
  ql_font_settings "$WINEPREFIX"
fi
