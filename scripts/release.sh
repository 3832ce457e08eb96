#!/usr/bin/env bash
# What one hands out, in <build-dir>/release:
#   Install.exe   signed (scripts/sign.sh: the certificate named by SIGN_PKCS12/SIGN_PASS or
#                 SIGN_CERT/SIGN_KEY, else a throwaway one that is for tests only)
#   Install.cab   the demo package, built from demo/package.manifest and verified with --strict
#   SHA256SUMS    of the two, for sha256sum -c
#   RELEASE.txt   the version, the signer, the sizes and both verify reports
# Usage: scripts/release.sh <build-dir> [<out-dir>]   (make release: after the native and win
# builds; <out-dir> defaults to <build-dir>/release)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$build/release}
mkdir -p "$out"; out=$(cd "$out" && pwd)
logs=$out.logs; mkdir -p "$logs"
exe=$build/win/app/Install.exe
cabtool=$build/native/tools/cabtool/cabtool
for f in "$exe" "$cabtool" "$build/win/generated/Version.h"; do
  [ -f "$f" ] || { echo "release: $f missing (make native win first)" >&2; exit 1; }
done

# The version as Install.exe carries it, and the package builder must say the same.
version=$(sed -n 's/^#define QL_VERSION_STRING "\(.*\)"$/\1/p' "$build/win/generated/Version.h")
[ "$("$cabtool" --version)" = "cabtool (Quillet) $version" ] ||
  { echo "release: Install.exe is $version but $("$cabtool" --version)" >&2; exit 1; }

# Only the release's own files go: the folder may be one the caller named.
rm -f "$out/Install.exe" "$out/Install.cab" "$out/SHA256SUMS" "$out/RELEASE.txt"
bash "$root/tests/static/check_exe.sh" "$exe" >"$logs/check.log" ||
  { cat "$logs/check.log" >&2; echo "release: the static checks of Install.exe fail" >&2; exit 1; }
bash "$root/scripts/sign.sh" "$exe" "$out/Install.exe" "$build/sign" >"$logs/sign.log" ||
  { cat "$logs/sign.log" >&2; exit 1; }
bash "$root/tests/static/check_exe.sh" "$out/Install.exe" >>"$logs/check.log" ||
  { cat "$logs/check.log" >&2; echo "release: the static checks of the signed file fail" >&2; exit 1; }

"$cabtool" build "$root/demo/package.manifest" "$out/Install.cab" --set "BIN=$build/win/demo"
"$cabtool" verify --strict "$out/Install.cab" >"$logs/verify.log"

(cd "$out" && sha256sum Install.exe Install.cab >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
signer=$(head -1 "$logs/sign.log")
{
  echo "Quillet $version"
  echo
  echo "Install.exe  $(stat -c %s "$exe") bytes as built, $(stat -c %s "$out/Install.exe") bytes signed"
  echo "Install.cab  $(stat -c %s "$out/Install.cab") bytes (demo/package.manifest)"
  echo
  case $signer in
    *throwaway*) echo "NOT FOR DISTRIBUTION: $signer." ;;
    *) echo "${signer^}." ;;
  esac
  echo
  echo "== osslsigncode verify Install.exe"
  tail -n +2 "$logs/sign.log" | sed "s|$build/||g"
  echo
  echo "== cabtool verify --strict Install.cab"
  sed "s|$out/||g" "$logs/verify.log"
  echo
  echo "== SHA256SUMS"
  cat "$out/SHA256SUMS"
} >"$out/RELEASE.txt"
echo "release: Quillet $version in $out ($signer)"
ls -l "$out"
