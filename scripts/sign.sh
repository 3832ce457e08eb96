#!/usr/bin/env bash
# Signs a Windows executable with Authenticode (osslsigncode, SHA-256) and checks the result.
# Usage: scripts/sign.sh <in.exe> <out.exe> <work-dir>
#
# The certificate, as a release engineer names it:
#   SIGN_PKCS12=<file.p12|.pfx> [SIGN_PASS=<password>]
#   SIGN_CERT=<certificate chain, PEM or DER> SIGN_KEY=<private key> [SIGN_PASS=<password>]
# Without either, a throwaway self-signed code-signing certificate made in <work-dir>
# (throwaway-cert.pem, throwaway-key.pem; made again when it nears its end), so that the
# signing road is taken on every machine. It proves nothing to anyone else: never ship a file
# signed with it.
#   SIGN_CAFILE=<bundle>     the authorities that verify a named certificate (default: the
#                            system's bundle); the throwaway certificate verifies against itself
#   SIGN_TIMESTAMP=<url>     an RFC 3161 time-stamping server (needs a network; optional)
#   SIGN_NAME=<text>         the program name in the signature (default: "Quillet installer")
# Prints the verify report on stdout; exits non-zero when signing or verifying fails.
set -euo pipefail
in=${1:?unsigned executable}
out=${2:?signed executable}
work=${3:?work folder for the throwaway certificate}
command -v osslsigncode >/dev/null || { echo "sign: osslsigncode missing (scripts/deps.sh installs it)" >&2; exit 1; }
mkdir -p "$work" "$(dirname "$out")"

args=()
cafile=${SIGN_CAFILE:-}
if [ -n "${SIGN_PKCS12:-}" ]; then
  args+=(-pkcs12 "$SIGN_PKCS12")
  what="the certificate in $SIGN_PKCS12"
elif [ -n "${SIGN_CERT:-}" ] || [ -n "${SIGN_KEY:-}" ]; then
  if [ -z "${SIGN_CERT:-}" ] || [ -z "${SIGN_KEY:-}" ]; then
    echo "sign: SIGN_CERT and SIGN_KEY go together" >&2; exit 2
  fi
  args+=(-certs "$SIGN_CERT" -key "$SIGN_KEY")
  what="the certificate $SIGN_CERT"
else
  cert=$work/throwaway-cert.pem key=$work/throwaway-key.pem
  # Made again when missing or ending within a day: a stale one would fail the verification.
  if ! openssl x509 -in "$cert" -noout -checkend 86400 >/dev/null 2>&1 || [ ! -f "$key" ]; then
    (umask 077
     openssl req -x509 -newkey rsa:2048 -nodes -keyout "$key" -out "$cert" -days 30 -sha256 \
       -subj "/CN=Quillet throwaway test signer/O=not for release" \
       -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=codeSigning \
       >/dev/null 2>&1) || { echo "sign: cannot make the throwaway certificate" >&2; exit 1; }
  fi
  args+=(-certs "$cert" -key "$key")
  cafile=$cert
  what="a throwaway self-signed certificate ($cert): for tests only"
fi

# The password goes through a file of our own, not the command line that ps shows.
passfile=""
cleanup() { [ -n "$passfile" ] && rm -f "$passfile"; return 0; }
trap cleanup EXIT
if [ -n "${SIGN_PASS:-}" ]; then
  passfile=$(umask 077; mktemp "$work/pass.XXXXXX")
  printf '%s' "$SIGN_PASS" >"$passfile"
  args+=(-readpass "$passfile")
fi
[ -n "${SIGN_TIMESTAMP:-}" ] && args+=(-ts "$SIGN_TIMESTAMP")

rm -f "$out"
osslsigncode sign "${args[@]}" -h sha256 -n "${SIGN_NAME:-Quillet installer}" \
  -in "$in" -out "$out" >"$work/sign.log" 2>&1 ||
  { cat "$work/sign.log" >&2; echo "sign: signing $in failed" >&2; rm -f "$out"; exit 1; }

echo "signed with $what"
verify=(osslsigncode verify -in "$out")
[ -n "$cafile" ] && verify+=(-CAfile "$cafile")
# A file that does not verify is not left where it could be handed out.
"${verify[@]}" 2>&1 || { echo "sign: $out does not verify (SIGN_CAFILE names the authorities)" >&2; rm -f "$out"; exit 1; }
