#!/usr/bin/env bash
# Where the time of an ordinary silent installation goes: phase_bench makes the silent run's
# calls in its order in one process and prints each phase's median, for a first installation and
# for a reinstall, into a fresh folder on C: each time.
set -euo pipefail
W=${SARVELLO_WIN_BUILD:?}
exe=$W/bin/phase_bench.exe
payload=$W/payload/payload.z
[ -f "$exe" ] || { echo "phase_bench.exe not built"; exit 1; }
[ -f "$payload" ] || { echo "no payload at $payload (build the sample product first)"; exit 1; }
export WINEPREFIX=${WINEPREFIX:-$W/wine-prefix} WINEDEBUG=-all
${SARVELLO_PIN:-} wine "$exe" "Z:$(readlink -f "$payload" | tr / '\\')" 'C:\sarvello-bench-phases' \
  "${PHASE_BENCH_ROUNDS:-15}"
