#!/usr/bin/env bash
# The signing road, with a throwaway certificate: Install.exe signed by scripts/sign.sh verifies,
# signing added nothing but the signature, the static checks pass on the signed file, and a
# changed byte breaks the signature. Leaves the signed file in <build-dir>/signed/Install.exe.
# Usage: tests/static/check_signed.sh <build-dir>
set -u
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
unsigned=$build/win/app/Install.exe
signed=$build/signed/Install.exe
work=$build/sign
fail=0
[ -f "$unsigned" ] || { echo "Install.exe not built: $unsigned"; exit 1; }

# Always the throwaway certificate here, whatever the caller's environment names.
if ! env -u SIGN_PKCS12 -u SIGN_CERT -u SIGN_KEY -u SIGN_PASS -u SIGN_CAFILE -u SIGN_TIMESTAMP \
     bash "$root/scripts/sign.sh" "$unsigned" "$signed" "$work" >"$work.log" 2>&1; then
  cat "$work.log"; echo "signing or verifying failed"; exit 1
fi
grep -E '^(Current|Calculated) message digest|^Signature verification|^Succeeded' "$work.log"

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

bash "$root/tests/static/check_exe.sh" "$signed" || fail=1

# The check can fail: one changed byte inside the program and the digests differ.
cp "$signed" "$work/tampered.exe"
printf 'Q' | dd of="$work/tampered.exe" bs=1 seek=1024 conv=notrunc 2>/dev/null
if osslsigncode verify -in "$work/tampered.exe" -CAfile "$work/throwaway-cert.pem" >/dev/null 2>&1; then
  echo "a file changed after signing still verifies"; fail=1
fi
rm -f "$work/tampered.exe"
[ $fail = 0 ] && echo "signed Install.exe: verifies, only the signature added, static checks pass"
exit $fail
