#!/usr/bin/env bash
# The release road as make release takes it without a named certificate, into a folder of its
# own (a real release in build/release is never overwritten): scripts/release.sh signs
# Install.exe with a throwaway certificate and verifies it, runs the static checks on the signed
# file, builds and verifies the package, the zip, its manifest for the Windows package manager and
# the checksums. Here also: the manifest checked against its schemas; signing added nothing
# but the signature, and a changed byte breaks it.
# Usage: tests/static/check_signed.sh <build-dir>   (leaves <build-dir>/release-test)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
unsigned=$build/win/app/Install.exe
out=$build/release-test
signed=$out/Install.exe
fail=0

# Always the throwaway certificate here, whatever the caller's environment names.
env -u SIGN_PKCS12 -u SIGN_CERT -u SIGN_KEY -u SIGN_PASS -u SIGN_CAFILE -u SIGN_TIMESTAMP \
  bash "$root/scripts/release.sh" "$build" "$out" || { echo "make release's road failed"; exit 1; }
# (shown when there; what decides is the release road's own verification above)
grep -E '^(Current|Calculated) message digest|^Signature verification' "$out/RELEASE.txt" || true
cat "$out.logs/check.log"

# The manifest for the Windows package manager against the published schemas, which lie beside
# the clone (../shared, as the CI has them).
python3 "$root/tests/static/check_winget.py" "$out" "${QL_SHARED:-$root/../shared}/schemas/winget-1.10.0" \
  "$root/docs/deploying.md" || fail=1

# Signing appends the certificate table and changes only the two header fields that describe
# it: the PE checksum and the security directory entry. Everything else is the built program.
python3 - "$unsigned" "$signed" <<'PY' || fail=1
import struct, sys
a = open(sys.argv[1], "rb").read()
b = open(sys.argv[2], "rb").read()
pe = struct.unpack_from("<I", a, 0x3C)[0]
opt = pe + 24
checksum = range(opt + 64, opt + 68)
security = range(opt + 96 + 4 * 8, opt + 96 + 5 * 8)   # data directory entry 4
off, size = struct.unpack_from("<II", b, security.start)
pad = (8 - len(a) % 8) % 8
problems = []
if off != len(a) + pad or off + size != len(b):
    problems.append(f"certificate table at {off}+{size}, file {len(b)}, program {len(a)}")
if b[len(a):off] != bytes(pad):
    problems.append("padding before the certificate table is not zero")
diff = [i for i in range(len(a)) if a[i] != b[i] and i not in checksum and i not in security]
if diff:
    problems.append(f"{len(diff)} bytes of the program changed, the first at offset {diff[0]}")
for p in problems:
    print("signed file:", p)
if not problems:
    print(f"signed file: the {len(a)} bytes of the program and {size} bytes of certificate table")
sys.exit(1 if problems else 0)
PY

# The check can fail: one changed byte inside the program and the digests differ.
tampered=$out.logs/tampered.exe
cp "$signed" "$tampered"
printf 'Q' | dd of="$tampered" bs=1 seek=1024 conv=notrunc 2>/dev/null
if osslsigncode verify -in "$tampered" -CAfile "$build/sign/throwaway-cert.pem" >/dev/null 2>&1; then
  echo "a file changed after signing still verifies"; fail=1
fi
rm -f "$tampered"
[ $fail = 0 ] && echo "signed Install.exe: verifies, only the signature added, static checks pass; zip and manifest"
exit $fail
