#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine. Idempotent and quiet when
# everything is already there; never touches the user's own Wine prefix.
set -euo pipefail

# osslsigncode, openssl: Authenticode signing of Install.exe (scripts/sign.sh).
# fonts-ipafont-gothic: the stand-in for the pages' "MS UI Gothic" (scripts/wine-env.sh).
# gcovr: the report of make coverage (scripts/coverage.sh).
# python3-jsonschema, python3-yaml: the check of the release's winget manifest against its schemas.
need_pkgs=(
  cmake make ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev nsis
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
  xvfb xauth imagemagick x11-utils python3 locales osslsigncode openssl shellcheck clang-format
  fonts-wqy-microhei fonts-wine fonts-ipafont-gothic gcovr python3-jsonschema python3-yaml
)
need_i386=(wine32:i386)
need_any=(wine wine64)

missing=()
for p in "${need_pkgs[@]}" "${need_any[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
for p in "${need_i386[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "deps: installing ${missing[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
# A mirror with one stale index (as happens to the i386 one) fails the whole update; the lists
# that did come in may well serve, and the install below is what decides.
$SUDO apt-get update -qq >/dev/null || echo "deps: apt-get update failed; installing from the lists there are" >&2
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "deps: done" >&2
