#!/usr/bin/env bash
# The payload inside the setup: the archive's load (inflate + index) against a bare zlib loop
# over the same stream, and the size of the setup without its payload.
set -uo pipefail
W=${SARVELLO_WIN_BUILD:?}
payload=$W/payload/payload.z
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
if [ ! -f "$payload" ] || [ ! -f "$W/setup.exe" ]; then
  echo "no payload or setup.exe in $W"; exit 1
fi
${SARVELLO_PIN:-} "$W/wine-run" "$W/bin/payload_bench.exe" inflate "$(winpath "$payload")" 21 || exit 1

exe=$(stat -c %s "$W/setup.exe")
packed=$(stat -c %s "$payload")
stub=$((exe - packed))
echo "stub: setup.exe $exe bytes - payload $packed bytes = $((stub / 1024)) KB" \
     "(target <= 300 KB, stretch <= 200 KB)"
