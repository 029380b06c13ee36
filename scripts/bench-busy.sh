#!/usr/bin/env bash
# Runs a command beside processes that keep CPUs busy, as on a busy machine:
#   scripts/bench-busy.sh [-n LOOPS] command [arguments...]
# LOOPS busy loops (6 by default) run on any CPU of the machine, whatever
# pinning the command has (run it under taskset to pin it), and end with
# the command, whose exit status the script returns. The load average seen
# before and after is printed on standard error.
set -euo pipefail
loops=6
if [[ "${1:-}" == "-n" ]]; then
  loops="$2"
  shift 2
fi
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [-n LOOPS] command [arguments...]" >&2
  exit 2
fi
all="0-$(($(nproc --all) - 1))"
pids=()
stop() {
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq "$loops"); do
  taskset -c "$all" sh -c 'while :; do :; done' &
  pids+=("$!")
done
echo "[i] $loops busy loops; load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
status=0
"$@" || status=$?
echo "[i] load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
exit $status
