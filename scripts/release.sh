#!/usr/bin/env bash
# What one hands out, in <build-dir>/release:
#   Install.exe   signed (scripts/sign.sh: the certificate named by SIGN_PKCS12/SIGN_PASS or
#                 SIGN_CERT/SIGN_KEY, else a throwaway one that is for tests only)
#   Install.cab   the demo package, built from demo/package.manifest and verified with --strict
#   quillet-<version>.zip   the two above, for the deployment tools (reproducible: fixed dates)
#   SHA256SUMS    of the three, for sha256sum -c
#   winget/       the Windows package manager's manifest of the zip, schema 1.10.0 (version,
#                 defaultLocale and installer files; docs/deploying.md)
#   RELEASE.txt   the version, the signer, the sizes and both verify reports
# RELEASE_URL: the address of the folder the zip is published in, for the manifest's
# InstallerUrl (without it a placeholder that RELEASE.txt points out); WINGET_ID: the manifest's
# package identifier (default <name>.<name>, from the package's software name).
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
zip=quillet-$version.zip
rm -f "$out/Install.exe" "$out/Install.cab" "$out/$zip" "$out/SHA256SUMS" "$out/RELEASE.txt"
rm -rf "$out/winget"
bash "$root/tests/static/check_exe.sh" "$exe" >"$logs/check.log" ||
  { cat "$logs/check.log" >&2; echo "release: the static checks of Install.exe fail" >&2; exit 1; }
bash "$root/scripts/sign.sh" "$exe" "$out/Install.exe" "$build/sign" >"$logs/sign.log" ||
  { cat "$logs/sign.log" >&2; exit 1; }
bash "$root/tests/static/check_exe.sh" "$out/Install.exe" >>"$logs/check.log" ||
  { cat "$logs/check.log" >&2; echo "release: the static checks of the signed file fail" >&2; exit 1; }

"$cabtool" build "$root/demo/package.manifest" "$out/Install.cab" --set "BIN=$build/win/demo"
"$cabtool" verify --strict "$out/Install.cab" >"$logs/verify.log"

# The zip holds the two files at its root, dated by the last commit (SOURCE_DATE_EPOCH wins, 1980
# without either), so that the same tree gives the same bytes. Python's zipfile, else zip.
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}
if python3 -c 'import zipfile, zlib' 2>/dev/null; then
  python3 - "$out/$zip" "$stamp" "$out/Install.exe" "$out/Install.cab" <<'PY'
import os, shutil, sys, time, zipfile
dest, stamp, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
date = time.gmtime(max(stamp, 315532800))[:6]  # a zip cannot date a file before 1980
with zipfile.ZipFile(dest + ".part", "w") as z:
    for path in files:
        info = zipfile.ZipInfo(os.path.basename(path), date)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0  # MS-DOS: no Unix owner or mode recorded
        size = os.path.getsize(path)
        with open(path, "rb") as src, z.open(info, "w", force_zip64=size >= 1 << 31) as dst:
            shutil.copyfileobj(src, dst, 1 << 20)
os.replace(dest + ".part", dest)
PY
elif command -v zip >/dev/null; then
  (cd "$out" && touch -d "@$stamp" Install.exe Install.cab && TZ=UTC zip -qX "$zip" Install.exe Install.cab)
else
  echo "release: neither python3's zipfile nor zip is there to make $zip" >&2; exit 1
fi

(cd "$out" && sha256sum Install.exe Install.cab "$zip" >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)

# The manifest for the Windows package manager: the entry's name, version and publisher as
# verify derives them from the package's Setup.ini, the exit codes Install.exe ends with.
entry=$(sed -n 's/^uninstall entry: \(.*\) (HKLM\\.*)$/\1/p' "$logs/verify.log")
pkg_version=$(sed -n 's/^version: //p' "$logs/verify.log")
publisher=$(sed -n 's/^publisher: //p' "$logs/verify.log")
url=${RELEASE_URL:-https://example.invalid/set-RELEASE_URL}
id=${WINGET_ID:-${entry//[^A-Za-z0-9-]/}.${entry//[^A-Za-z0-9-]/}}
mkdir -p "$out/winget"
python3 - "$out/winget" "$id" "$pkg_version" "$entry" "$publisher" "${url%/}/$zip" \
  "$(sha256sum <"$out/$zip" | cut -d' ' -f1)" <<'PY'
import json, sys
folder, ident, version, name, publisher, url, sha = sys.argv[1:]
# A JSON string is a YAML scalar: the values go in quoted as JSON, whatever they hold.
q = json.dumps
head = f"# Quillet {version}: made by scripts/release.sh\nPackageIdentifier: {q(ident)}\nPackageVersion: {q(version)}\n"
tail = "ManifestVersion: 1.10.0\n"
codes = [  # the exit codes of docs/deploying.md and what the package manager says to each
    (1602, "cancelledByUser"), (1603, "contactSupport"), (1618, "installInProgress"),
    (1619, "contactSupport"), (1620, "contactSupport"), (1622, "invalidParameter"),
    (1633, "systemNotSupported"), (1639, "invalidParameter")]
files = {
    f"{ident}.yaml": "DefaultLocale: en-US\nManifestType: version\n",
    f"{ident}.locale.en-US.yaml": f"PackageLocale: en-US\nPublisher: {q(publisher)}\n"
        f"PackageName: {q(name)}\nLicense: Freeware\n"
        "ShortDescription: A desktop application in seven languages, with its own small installer\n"
        "ManifestType: defaultLocale\n",
    f"{ident}.installer.yaml": "InstallerType: zip\nNestedInstallerType: exe\n"
        "NestedInstallerFiles:\n- RelativeFilePath: Install.exe\n"
        "Scope: machine\nElevationRequirement: elevatesSelf\nUpgradeBehavior: install\n"
        "InstallModes:\n- interactive\n- silent\n- silentWithProgress\n"
        "InstallerSwitches:\n  Silent: /quiet\n  SilentWithProgress: /quiet\n"
        "  InstallLocation: '/DIR=\"<INSTALLPATH>\"'\n  Log: '/LOG=\"<LOGPATH>\"'\n"
        "ExpectedReturnCodes:\n" + "".join(
            f"- InstallerReturnCode: {c}\n  ReturnResponse: {r}\n" for c, r in codes) +
        f"AppsAndFeaturesEntries:\n- DisplayName: {q(name)}\n  Publisher: {q(publisher)}\n"
        f"  DisplayVersion: {q(version)}\n"
        f"Installers:\n- Architecture: x86\n  InstallerUrl: {q(url)}\n  InstallerSha256: {sha.upper()}\n"
        "ManifestType: installer\n",
}
for fname, body in files.items():
    with open(f"{folder}/{fname}", "w", encoding="utf-8") as f:
        f.write(head + body + tail)
PY
signer=$(head -1 "$logs/sign.log")
{
  echo "Quillet $version"
  echo
  echo "Install.exe  $(stat -c %s "$exe") bytes as built, $(stat -c %s "$out/Install.exe") bytes signed"
  echo "Install.cab  $(stat -c %s "$out/Install.cab") bytes (demo/package.manifest)"
  echo "$zip  $(stat -c %s "$out/$zip") bytes (Install.exe, Install.cab)"
  echo "winget/  $id $pkg_version, manifest schema 1.10.0"
  echo
  case $signer in
    *throwaway*) echo "NOT FOR DISTRIBUTION: $signer." ;;
    *) echo "${signer^}." ;;
  esac
  [ -n "${RELEASE_URL:-}" ] ||
    echo "NOT FOR SUBMISSION: the winget manifest's InstallerUrl is a placeholder (set RELEASE_URL)."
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
