# Sourced by the test and demo scripts: a private 32-bit Wine prefix under the build folder,
# never the user's own. Usage: source scripts/wine-env.sh <build-dir> [prefix-name]
# After sourcing: WINEPREFIX is ready, wineserver -p runs (ql_wine_stop stops it).
ql_build=${1:?build dir}
ql_prefix_name=${2:-wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
mkdir -p "$ql_build"
ql_build=$(cd "$ql_build" && pwd)
export QL_TEMPLATE_PREFIX="$ql_build/wineprefix-template"
export WINEPREFIX="$ql_build/$ql_prefix_name"

# A fresh prefix is made once (about 10 s) and copied for every later use (about 3 s).
ql_make_template() {
  if [ ! -f "$QL_TEMPLATE_PREFIX/system.reg" ]; then
    rm -rf "$QL_TEMPLATE_PREFIX"
    WINEPREFIX="$QL_TEMPLATE_PREFIX" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$QL_TEMPLATE_PREFIX" wineserver -w
  fi
}

# ql_fresh_prefix <path>: a new prefix at <path> copied from the template.
ql_fresh_prefix() {
  ql_make_template
  rm -rf "$1"
  cp -a "$QL_TEMPLATE_PREFIX" "$1"
  # wineboot links Desktop, Documents and the like to the real home folder; a test that makes
  # a Desktop shortcut must write inside the prefix, never into the user's home.
  local d
  for d in "$1"/drive_c/users/*/*; do
    if [ -L "$d" ]; then rm -f "$d"; mkdir -p "$d"; fi
  done
}

ql_wine_start() { wineserver -p >/dev/null 2>&1 || true; }
ql_wine_stop() { wineserver -k >/dev/null 2>&1 || true; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  ql_fresh_prefix "$WINEPREFIX"
fi
