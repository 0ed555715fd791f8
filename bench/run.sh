#!/usr/bin/env bash
# bench/run.sh WINBUILD HOSTBUILD: runs every bench/bench-*.sh in name order. Each prints its
# figures as ratios measured side by side in the same run; nothing here asserts a time.
# The Windows programs run pinned to the processors in SARVELLO_BENCH_CPUS (a taskset list;
# default: the last processor), so that neither side of a pair is moved between processors more
# than the other; the wineserver that ./dev started is not pinned. On a busy machine of two
# processors one pinned processor gave steadier and lower figures for both programs than two.
set -uo pipefail
here=$(dirname "$(readlink -f "$0")")
export SARVELLO_WIN_BUILD=$1 SARVELLO_HOST_BUILD=$2
n=$(nproc)
if [ -z "${SARVELLO_BENCH_CPUS:-}" ]; then
  SARVELLO_BENCH_CPUS=$((n - 1))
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
