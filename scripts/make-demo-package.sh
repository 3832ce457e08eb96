#!/usr/bin/env bash
# Puts the product and the demo setup package side by side:
#   <out>/Install.exe   the installer (when the win build has it)
#   <out>/Install.cab   the demo package, built from demo/package.manifest and verified
#   <out>/cabtool, <out>/cabtool.exe   the package builder for Linux and Windows
# Usage: scripts/make-demo-package.sh <native-build-dir> <win-build-dir> <out-dir>
set -euo pipefail
native=${1:?native build dir}
win=${2:?win build dir}
out=${3:?output dir}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"

cabtool="$native/tools/cabtool/cabtool"
[ -x "$cabtool" ] || { echo "make-demo-package: $cabtool missing (build native first)" >&2; exit 1; }
for f in quillet.exe paxlib9x.dll paxlibnt.dll; do
  [ -f "$win/demo/$f" ] || { echo "make-demo-package: $win/demo/$f missing (build win first)" >&2; exit 1; }
done

cp "$cabtool" "$out/cabtool"
if [ -f "$win/tools/cabtool/cabtool.exe" ]; then
  cp "$win/tools/cabtool/cabtool.exe" "$out/cabtool.exe"
else
  echo "make-demo-package: $win/tools/cabtool/cabtool.exe not built; skipped" >&2
fi

if [ -f "$win/app/Install.exe" ]; then
  cp "$win/app/Install.exe" "$out/Install.exe"
else
  echo "make-demo-package: $win/app/Install.exe not built yet; the package is made without it" >&2
fi

# The package is named after the installer: Install.exe reads Install.cab.
"$cabtool" build "$root/demo/package.manifest" "$out/Install.cab" --set "BIN=$(cd "$win/demo" && pwd)"
# --strict: the demo must give no warning, which also shows that verify accepts the real
# executables and libraries that the win build makes.
"$cabtool" verify "$out/Install.cab" --strict
