#!/bin/sh
# relink-identical.sh BUILD_DIR: links setup.exe once more from the objects the build used,
# into a folder of its own and in a later second of the clock, and compares the two files byte
# for byte. Two clean builds of one commit compile the same objects; what the link adds of its
# own (a time stamp, the checksum over it) is what could still tell them apart. Needs the Ninja
# generator to replay the link; skips (77) otherwise.
build=$1
[ -f "$build/build.ninja" ] || { echo "not a Ninja build: nothing to replay"; exit 77; }
cd "$build" || exit 1
link=$(ninja -t commands setup.exe | tail -n 1)
case "$link" in *" -o setup.exe "*) ;; *) echo "no link command for setup.exe: $link"; exit 1 ;; esac
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
# A time stamp taken by the link differs from the build's only in another second.
built=$(stat -c %Y setup.exe)
while [ "$(date +%s)" -le "$built" ]; do sleep 0.2; done
relink=$(printf '%s\n' "$link" | sed -e "s| -o setup.exe | -o $out/setup.exe |" \
                                     -e "s|-Map,[^ ]*|-Map,$out/setup.map|" \
                                     -e "s|--out-implib,[^ ]*|--out-implib,$out/libsetup.dll.a|")
sh -c "$relink" || { echo "the link failed: $relink"; exit 1; }
if cmp setup.exe "$out/setup.exe"; then
  echo "setup.exe linked twice: identical ($(stat -c %s setup.exe) bytes)"
else
  echo "setup.exe differs when linked again:"
  cmp -l setup.exe "$out/setup.exe" | head -n 16
  exit 1
fi
