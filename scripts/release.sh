#!/usr/bin/env bash
# release.sh SETUP_EXE OUT_DIR TEST_CERT_DIR MKPAYLOAD: signs a copy of the built setup with
# Authenticode (SHA-256), verifies it and writes OUT_DIR/setup.exe and OUT_DIR/SHA256SUMS.
#   SARVELLO_SIGN_PFX            the publisher's certificate and key (PKCS#12)
#   SARVELLO_SIGN_PASSWORD_FILE  its password, in a file (handed over with -readpass, so it never
#                                stands on a command line that other users can read)
#   SARVELLO_SIGN_CAFILE         optional: the root certificates to verify against (PEM); default
#                                the system's CA bundle
#   SARVELLO_SIGN_TSA            optional: an RFC 3161 time stamp server
# Without SARVELLO_SIGN_PFX, a throwaway certificate authority and code-signing certificate are
# made in TEST_CERT_DIR and the CA goes out as OUT_DIR/test-ca.pem: a signature for testing only.
# The input is never changed. The signed file is written under a temporary name and moved into
# place only once it verifies, so a failure leaves no signed setup behind.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 SETUP_EXE OUT_DIR TEST_CERT_DIR MKPAYLOAD" >&2; exit 2; }
setup=$1 out=$2 certs=$3 mkpayload=$4
description="Sarvello Word Processor 2.0.5.0 Setup"

log() { printf '== %s\n' "$*" >&2; }
fail() { printf '== RELEASE FAILED: %s\n' "$*" >&2; exit 1; }

[ -f "$setup" ] || fail "no built setup at $setup"
mkdir -p "$out"
# An earlier release must not pass for this one when this one fails.
rm -f "$out/setup.exe" "$out/SHA256SUMS" "$out/test-ca.pem"
part=$out/setup.exe.part
trap 'rm -f "$part"' EXIT
rm -f "$part"

# A throwaway CA and a code-signing certificate issued by it, in a PKCS#12 file with a random
# password: the test signature takes the same road as a real one.
make_test_certificate() {
  rm -rf "$certs"
  mkdir -p "$certs"
  chmod 700 "$certs"
  cat >"$certs/openssl.cnf" <<'EOF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -config "$certs/openssl.cnf" \
    -extensions ca -subj "/O=Sarvello/CN=Sarvello TEST ONLY certificate authority" \
    -keyout "$certs/ca.key" -out "$certs/ca.pem" 2>"$certs/openssl.log" &&
  openssl req -new -newkey rsa:2048 -nodes -config "$certs/openssl.cnf" \
    -subj "/O=Sarvello/CN=Sarvello TEST ONLY code signing" \
    -keyout "$certs/signer.key" -out "$certs/signer.csr" 2>>"$certs/openssl.log" &&
  openssl x509 -req -days 30 -set_serial 2 -in "$certs/signer.csr" \
    -CA "$certs/ca.pem" -CAkey "$certs/ca.key" -extfile "$certs/openssl.cnf" -extensions signer \
    -out "$certs/signer.pem" 2>>"$certs/openssl.log" &&
  # No line end after the password: older osslsigncode releases may keep it as part of it.
  printf '%s' "$(openssl rand -hex 24)" >"$certs/password" &&
  openssl pkcs12 -export -name "Sarvello TEST ONLY" -inkey "$certs/signer.key" \
    -in "$certs/signer.pem" -certfile "$certs/ca.pem" -passout "file:$certs/password" \
    -out "$certs/signer.pfx" 2>>"$certs/openssl.log" ||
    fail "could not make the test certificate: $(tail -n 3 "$certs/openssl.log")"
}

if [ -n "${SARVELLO_SIGN_PFX:-}" ]; then
  pfx=$SARVELLO_SIGN_PFX
  password=${SARVELLO_SIGN_PASSWORD_FILE:-}
  [ -n "$password" ] || fail "SARVELLO_SIGN_PFX is set but SARVELLO_SIGN_PASSWORD_FILE is not"
  [ -f "$pfx" ] && [ -r "$pfx" ] || fail "the certificate $pfx does not exist or cannot be read"
  [ -f "$password" ] && [ -r "$password" ] ||
    fail "the password file $password does not exist or cannot be read"
  cafile=${SARVELLO_SIGN_CAFILE:-}
  [ -z "$cafile" ] || [ -r "$cafile" ] || fail "SARVELLO_SIGN_CAFILE $cafile cannot be read"
  testing=
else
  [ -z "${SARVELLO_SIGN_PASSWORD_FILE:-}" ] ||
    fail "SARVELLO_SIGN_PASSWORD_FILE is set but SARVELLO_SIGN_PFX is not"
  log "no SARVELLO_SIGN_PFX: making a throwaway test certificate in $certs"
  make_test_certificate
  pfx=$certs/signer.pfx password=$certs/password cafile=$certs/ca.pem
  testing=1
fi

sign=(osslsigncode sign -pkcs12 "$pfx" -readpass "$password" -h sha256 -n "$description")
[ -z "${SARVELLO_SIGN_TSA:-}" ] || sign+=(-ts "$SARVELLO_SIGN_TSA")
log "signing a copy of $setup"
if ! signed=$("${sign[@]}" -in "$setup" -out "$part" 2>&1); then
  case "$signed" in
    *"Wrong password"*|*"mac verify failure"*)
      fail "the password in $password does not open $pfx" ;;
    *) fail "osslsigncode could not sign with $pfx:"$'\n'"$signed" ;;
  esac
fi
[ -s "$part" ] || fail "osslsigncode reported success but wrote no signed file"

verify=(osslsigncode verify -in "$part")
[ -z "$cafile" ] || verify+=(-CAfile "$cafile")
if ! checked=$("${verify[@]}" 2>&1); then
  fail "the signed setup does not verify:"$'\n'"$(printf '%s\n' "$checked" | grep -iE 'mismatch|error|fail|verif' | head -n 12)"
fi
# The setup reads its payload through the resource functions, which the appended certificate
# table does not touch; the release tool reads it the same way and checks the whole format.
payload=$("$mkpayload" verify "$part" 2>&1) || fail "the signed setup's payload does not verify: $payload"

mv -f "$part" "$out/setup.exe"
files=(setup.exe)
if [ -n "$testing" ]; then
  cp "$certs/ca.pem" "$out/test-ca.pem"
  files+=(test-ca.pem)
fi
(cd "$out" && sha256sum "${files[@]}" >SHA256SUMS.part && mv -f SHA256SUMS.part SHA256SUMS)

unsigned=$(stat -c %s "$setup") total=$(stat -c %s "$out/setup.exe")
log "signed and verified: $out/setup.exe ($total bytes; the signature adds $((total - unsigned)))"
log "checksums: $out/SHA256SUMS"
if [ -n "$testing" ]; then
  log "THIS SIGNATURE IS FOR TESTING ONLY. It chains to a throwaway certificate authority made"
  log "just now ($out/test-ca.pem) that no Windows trusts: Windows treats this setup as coming"
  log "from an unknown publisher. Set SARVELLO_SIGN_PFX and SARVELLO_SIGN_PASSWORD_FILE to sign"
  log "a release (README, \"Signing a release\")."
fi
