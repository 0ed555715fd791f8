#!/usr/bin/env bash
# Start of the setup to its wizard window shown, against a bare Win32 window program started the
# same way, in the same run: medians of interleaved rounds and their ratio, and the peak working
# set and private bytes of both once their window shows.
set -uo pipefail
W=${SARVELLO_WIN_BUILD:?}
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
[ -f "$W/setup.exe" ] || { echo "no setup.exe in $W"; exit 1; }
payload=$W/payload/payload.z
inflated=0
if [ -f "$payload" ] && [ -x "$W/host/bin/mkpayload" ]; then
  inflated=$("$W/host/bin/mkpayload" verify "$payload" 2>/dev/null |
             sed -nE 's/.* ([0-9]+) bytes inflated.*/\1/p')
fi
# Wine warns on stderr about volumes it cannot read; the figures are on stdout.
${SARVELLO_PIN:-} "$W/wine-run" "$W/bin/startup_bench.exe" "$(winpath "$W/setup.exe")" \
  "$(winpath "$W/bin/bare_window.exe")" \
  "${STARTUP_BENCH_ROUNDS:-21}" "${inflated:-0}" 2> >(grep -v 'FS volume label' >&2)
