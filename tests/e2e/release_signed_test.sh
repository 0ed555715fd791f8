#!/bin/sh
# release_signed_test.sh RELEASE_SH SETUP_EXE MKPAYLOAD PAYLOAD WINE_RUN WORK
# The release flow with its throwaway certificate, on the build's own setup: the signed copy
# verifies against the test CA and leaves the build untouched, the release tool reads it, it
# installs the product as the unsigned setup does, a byte changed in its payload breaks the
# signature, and a wrong password or an untrusted chain fails and leaves no signed setup behind.
set -u
release=$1 setup=$2 mkpayload=$3 payload=$4 wine_run=$5 work=$6
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
# The publisher's certificate, should the caller's environment name one, is not for a test.
unset SARVELLO_SIGN_PFX SARVELLO_SIGN_PASSWORD_FILE SARVELLO_SIGN_CAFILE SARVELLO_SIGN_TSA

built=$(sha256sum <"$setup")
"$release" "$setup" "$work/release" "$work/certs" "$mkpayload" >"$work/release.log" 2>&1 ||
  fail "the release failed: $(cat "$work/release.log")"
signed=$work/release/setup.exe
grep -q 'FOR TESTING ONLY' "$work/release.log" || fail "no word that the signature is for testing"
[ "$(sha256sum <"$setup")" = "$built" ] || fail "the release changed $setup"
(cd "$work/release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
osslsigncode verify -CAfile "$work/release/test-ca.pem" -in "$signed" >"$work/verify.log" 2>&1 ||
  fail "the signed setup does not verify: $(tail -n 5 "$work/verify.log")"
grep -q 'SHA256' "$work/verify.log" || fail "not a SHA-256 signature: $(cat "$work/verify.log")"
[ "$(stat -c %s "$signed")" -gt "$(stat -c %s "$setup")" ] || fail "nothing was appended"

"$mkpayload" verify "$signed" >"$work/payload-verify.txt" 2>&1 ||
  fail "mkpayload verify refused the signed setup: $(cat "$work/payload-verify.txt")"
"$mkpayload" list "$signed" >"$work/list-signed.txt" || fail "mkpayload list refused the signed setup"
"$mkpayload" list "$setup" | cmp -s - "$work/list-signed.txt" ||
  fail "the signed setup lists differently from the unsigned one"

# One byte in the middle of the payload resource: inside the hashed image, not in the fields
# the hash leaves out.
python3 - "$signed" "$payload" "$work/flipped.exe" <<'EOF' || fail "could not flip a payload byte"
import sys
image = bytearray(open(sys.argv[1], "rb").read())
payload = open(sys.argv[2], "rb").read()
at = image.find(payload)
if at < 0 or image.find(payload, at + 1) >= 0:
    sys.exit("the payload is not in the signed image exactly once")
image[at + len(payload) // 2] ^= 0x01
open(sys.argv[3], "wb").write(image)
EOF
if osslsigncode verify -CAfile "$work/release/test-ca.pem" -in "$work/flipped.exe" \
     >"$work/flipped.log" 2>&1; then
  fail "a changed payload byte still verifies"
fi
grep -qi 'mismatch' "$work/flipped.log" || fail "refused, but not for its digest: $(cat "$work/flipped.log")"

# A wrong password, and a signature whose chain the checker does not trust (the test CA against
# the system's bundle): the command fails, says why, and an earlier release in the way is gone.
echo "not the password" >"$work/wrong-password"
for case in "wrong-password:password" "certs/password:does not verify"; do
  mkdir -p "$work/again"
  cp "$signed" "$work/again/setup.exe"
  if SARVELLO_SIGN_PFX=$work/certs/signer.pfx SARVELLO_SIGN_PASSWORD_FILE=$work/${case%%:*} \
       "$release" "$setup" "$work/again" "$work/certs-unused" "$mkpayload" >"$work/again.log" 2>&1; then
    fail "signing with ${case%%:*} succeeded"
  fi
  grep -q "${case#*:}" "$work/again.log" || fail "no word that it ${case#*:}: $(cat "$work/again.log")"
  leftover=$(ls -A "$work/again")
  [ -z "$leftover" ] || fail "a failed release with ${case%%:*} left: $leftover"
  rm -rf "$work/again"
done

# The same silent installation from each setup on a clean machine, into the same folder:
# every file of the destination and of the shared data folder, with its content, must agree.
dest=$work/install
shared=$("$wine_run" winepath -u 'C:\ProgramData\Sarvello' 2>/dev/null) || fail "winepath failed"
[ -n "$shared" ] || fail "no Unix path for the shared data folder"
for kind in unsigned signed; do
  exe=$setup; [ $kind = signed ] && exe=$signed
  rm -rf "$dest" "$shared"
  "$wine_run" "$exe" /S /COMPONENTS=1,2,3,4,5 /CURRENTUSER /ASSOC=A \
    "/D=Z:$(printf '%s' "$dest" | tr / '\\')" </dev/null >/dev/null 2>&1
  rc=$?
  [ $rc -eq 0 ] || fail "the $kind setup ended with exit code $rc"
  mkdir -p "$work/$kind"
  cp -a "$dest" "$work/$kind/destination" && cp -a "$shared" "$work/$kind/shared" ||
    fail "the $kind setup left no destination or shared data folder"
  # Each installation stamps its own moment.
  stamp=$work/$kind/shared/Hidden/install_stamp
  [ -f "$stamp" ] && echo "stamp of $(stat -c %s "$stamp") bytes" >"$stamp"
  sed -i 's/^\*.*/*<stamp>/' "$work/$kind/shared/Update.log"
done
count=$(find "$work/signed" -type f | wc -l)
[ "$count" -gt 300 ] || fail "only $count files installed"
diff -r "$work/unsigned" "$work/signed" >"$work/install.diff" ||
  fail "the two installations differ: $(head -n 10 "$work/install.diff")"
# Shortcuts and the registry stay for the next test's clean start; the files go.
rm -rf "$dest" "$shared"

rm -rf "$work"
echo "signed release checks passed"
