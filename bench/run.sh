#!/usr/bin/env bash
# bench/run.sh WINBUILD HOSTBUILD: runs every bench/bench-*.sh in name order. Each prints its
# figures as ratios measured side by side in the same run; nothing here asserts a time.
# The Windows programs run pinned to the processors in SARVELLO_BENCH_CPUS (a taskset list;
# default: the last two processors, or the only one), the same set for both sides of every pair;
# the wineserver that ./dev started is not pinned. Two, because the setup inflates its payload on
# a helper thread while it builds its window, as it would on any machine of this century.
set -uo pipefail
here=$(dirname "$(readlink -f "$0")")
export SARVELLO_WIN_BUILD=$1 SARVELLO_HOST_BUILD=$2
n=$(nproc)
if [ -z "${SARVELLO_BENCH_CPUS:-}" ]; then
  if [ "$n" -ge 2 ]; then SARVELLO_BENCH_CPUS="$((n - 2)),$((n - 1))"; else SARVELLO_BENCH_CPUS=0; fi
fi
export SARVELLO_BENCH_CPUS
if command -v taskset >/dev/null && taskset -c "$SARVELLO_BENCH_CPUS" true 2>/dev/null; then
  export SARVELLO_PIN="taskset -c $SARVELLO_BENCH_CPUS"
  echo "(Windows programs pinned to processors $SARVELLO_BENCH_CPUS of $n)"
else
  export SARVELLO_PIN=
  echo "(not pinned: taskset cannot use processors $SARVELLO_BENCH_CPUS)"
fi
rc=0
for b in "$here"/bench-*.sh; do
  [ -e "$b" ] || continue
  echo "## $(basename "$b" .sh)"
  bash "$b" || rc=1
done
exit $rc
