#!/usr/bin/env bash
# The whole silent installation of the sample product into a fresh folder, side by side with the
# floor (floor_install.exe: inflate once, one CreateFileA/WriteFile/SetFileTime per file) and
# with a peer: NSIS 3 installers of the same files, built here from the same product folder with
# makensis (zlib non-solid, compression forced; and LZMA solid, for the record), run with /S.
# Every installer writes to the removable test drive R: (so the setup runs in portable mode: all
# files below the destination, nothing registered), backed by a tmpfs for the run when we may
# mount one. Each run is verified file by file, content and date.
set -euo pipefail
W=${SARVELLO_WIN_BUILD:?}
export WINEPREFIX=${WINEPREFIX:-$W/wine-prefix} WINEDEBUG=-all
winpath() { printf 'Z:%s' "$(readlink -f "$1")" | tr / '\\'; }
payload=$W/payload/payload.z
product=$W/sample/product
for f in "$W/setup.exe" "$W/bin/floor_install.exe" "$W/bin/silent_bench.exe" "$payload"; do
  [ -f "$f" ] || { echo "missing $f (build first)"; exit 1; }
done
command -v makensis >/dev/null || { echo "makensis not found (Debian package nsis)"; exit 1; }

# The peer installs the product folder as it stands; its files carry the payload's date, as the
# setup's and the floor's do, so that one check serves all three.
work=$W/bench-silent
rm -rf "$work"; mkdir -p "$work"
cp -r "$product" "$work/product"
date=$(sed -n 's/^SARVELLO_PAYLOAD_DATE:[A-Z]*=//p' "$W/CMakeCache.txt")
date=${date:-2026-05-04 10:00:00}
find "$work/product" -type f -exec touch -d "$date" {} +
peer() { # name compressor-line
  cat > "$work/$1.nsi" <<NSI
Unicode false
Name "Sarvello peer"
OutFile "$1.exe"
$2
SetCompress force
RequestExecutionLevel user
InstallDir "\$TEMP\\sarvello-peer"
Section
  SetOutPath "\$INSTDIR"
  File /r "product\\*.*"
SectionEnd
NSI
  (cd "$work" && makensis -V1 "$1.nsi")
}
peer peer-zlib "SetCompressor zlib"
peer peer-lzma "SetCompressor /SOLID lzma"

drive=$W/wine-drives/r
mounted=
if mount -t tmpfs -o size=64m tmpfs "$drive" 2>/dev/null; then
  mounted=1
  echo REMOVABLE > "$drive/.windows-label"
  trap 'umount "$drive" 2>/dev/null || true' EXIT
  echo "(writing to a tmpfs drive)"
else
  echo "(writing to the disk: no tmpfs could be mounted; expect write-back noise)"
fi

rc=0
${SARVELLO_PIN:-} wine "$W/bin/silent_bench.exe" "$(winpath "$payload")" 'R:\sarvello-bench-silent' \
  "${SILENT_BENCH_ROUNDS:-15}" \
  "setup:setup:$(winpath "$W/setup.exe") /S /D={dir}" \
  "floor:flat:$(winpath "$W/bin/floor_install.exe") $(winpath "$payload") {dir}" \
  "peer-zlib:flat:$(winpath "$work/peer-zlib.exe") /S /D={dir}" \
  "peer-lzma:flat:$(winpath "$work/peer-lzma.exe") /S /D={dir}" || rc=$?
printf 'sizes: setup.exe %s bytes, peer-zlib.exe %s bytes, peer-lzma.exe %s bytes\n' \
  "$(stat -c %s "$W/setup.exe")" "$(stat -c %s "$work/peer-zlib.exe")" \
  "$(stat -c %s "$work/peer-lzma.exe")"
echo "(targets: setup/peer-zlib <= 0.85x, setup/floor <= 1.2x)"
exit $rc
