#!/usr/bin/env bash
# Crash driver (run by hand, not by CI): kills the editor's core with SIGKILL
# inside file operations, starts it again through the editor's real start-up
# (the one recovery of every interrupted operation that runEditor calls,
# MMSFUNC::recoverAtStartForQZ, then the device-control thread: backups,
# lists) and checks that the user's state - the memory the backups carry and
# every file of the data and project folders, records and kept files
# included - is exactly the state before the operation or exactly the state
# after it. (The project extraction runs in the editor above the core: its
# crash sweeps, through the same start, are in the editor's tests.)
#
#   scripts/fault/crash-driver.sh [seconds per operation] [build folder] [operation ...]
#
# Three trials in four kill the child at a file step of the operation (it
# kills itself there, before the step happens), taking the steps in an order
# that spreads over the whole operation and tries every step once before any
# twice; the fourth kills it at a random moment of the operation (a watchdog
# thread, not at a step). Steps outside the file functions do not exist: the operations make
# and remove folders through them too. Prints per operation: file steps,
# trials, how the child ended, how many ended before, after and mixed (a
# mixed state's folder is kept for inspection with "state detail").
set -u
seconds=${1:-180}
build=${2:-build/test}
shift 2 2>/dev/null || shift $#
operations=("$@")
if [ ${#operations[@]} -eq 0 ]; then
  operations=(project-save project-load project-load-memory selective-load selective-load-over-item project-store-as
              backup scene-store library-store library-move archive-unpack project-save-strays project-load-strays)
fi
child="$build/lib/ZorvanCore/devctrl_crash_child"
if [ ! -x "$child" ]; then
  echo "build the child first: cmake --build $build --target devctrl_crash_child" >&2
  exit 2
fi
child=$(cd "$(dirname "$child")" && pwd)/$(basename "$child")
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
top=$(mktemp -d /tmp/crash-driver.XXXXXX)
echo "working in $top"

state() {
  "$child" "$op" "$1" state 2>/dev/null | sed -n 's/^state //p'
}

failures=0
printf '%-20s %6s %6s %7s %8s %8s %8s %7s %6s %6s\n' operation steps tried trials "at-step" outside finished \
  before after mixed
for op in "${operations[@]}"; do
  base="$top/$op"
  mkdir -p "$base"
  "$child" "$op" "$base/start" prepare >/dev/null 2>&1 || { echo "$op: prepare failed" >&2; exit 1; }
  rm -rf "$base/t" && cp -a "$base/start" "$base/t"
  before=$(state "$base/t")
  rm -rf "$base/t" && cp -a "$base/start" "$base/t"
  counted=$("$child" "$op" "$base/t" count 2>/dev/null) || { echo "$op: run failed" >&2; exit 1; }
  steps=$(echo "$counted" | sed -n 's/^steps //p')
  micros=$(echo "$counted" | sed -n 's/^micros //p')
  after=$(state "$base/t")
  rm -rf "$base/t" && cp -a "$base/start" "$base/t"
  "$child" "$op" "$base/t" run >/dev/null 2>&1 || { echo "$op: second run failed" >&2; exit 1; }
  [ "$(state "$base/t")" = "$after" ] || { echo "$op: two runs differ" >&2; exit 1; }
  [ "$before" != "$after" ] || { echo "$op: the operation changes nothing" >&2; exit 1; }
  [ -n "$steps" ] && [ "$steps" -gt 0 ] || { echo "$op: no file steps" >&2; exit 1; }
  trials=0; nBefore=0; nAfter=0; nMixed=0; atStep=0; outside=0; finished=0; nextStep=0
  # A stride near 0.618 of the steps that shares no factor with their number.
  stride=$(( steps * 618 / 1000 )); [ "$stride" -lt 1 ] && stride=1
  gcd() { local a=$1 b=$2 t; while [ "$b" -ne 0 ]; do t=$((a % b)); a=$b; b=$t; done; echo "$a"; }
  while [ "$(gcd "$stride" "$steps")" -ne 1 ]; do stride=$((stride + 1)); done
  end=$(( $(date +%s) + seconds ))
  while [ "$(date +%s)" -lt "$end" ]; do
    trials=$((trials + 1))
    trial="$base/trial"
    rm -rf "$trial" && cp -a "$base/start" "$trial"
    if [ $((trials % 4)) -ne 0 ]; then
      how="step $(( nextStep + 1 ))"
      nextStep=$(( (nextStep + stride) % steps ))
    else
      how="after $(( (RANDOM * 32768 + RANDOM) % (micros + 1) ))"
    fi
    # shellcheck disable=SC2086
    rc=$( ("$child" "$op" "$trial" run $how >/dev/null 2>&1); echo $? ) 2>/dev/null
    if [ "$rc" -eq 137 ]; then
      if [ "${how#step}" != "$how" ]; then atStep=$((atStep + 1)); else outside=$((outside + 1)); fi
    else
      finished=$((finished + 1))
    fi
    got=$(state "$trial")
    if [ "$got" = "$before" ]; then
      nBefore=$((nBefore + 1))
    elif [ "$got" = "$after" ]; then
      nAfter=$((nAfter + 1))
    else
      nMixed=$((nMixed + 1))
      failures=$((failures + 1))
      keep="$base/mixed-$trials"
      rm -rf "$keep" && mv "$trial" "$keep"
      echo "$op: trial $trials (run $how, exit $rc) is neither before nor after: $keep" >&2
    fi
  done
  tried=$(( atStep < steps ? atStep : steps ))
  printf '%-20s %6s %6s %7s %8s %8s %8s %7s %6s %6s\n' "$op" "$steps" "$tried" "$trials" "$atStep" "$outside" \
    "$finished" "$nBefore" "$nAfter" "$nMixed"
done
if [ "$failures" -eq 0 ]; then
  rm -rf "$top"
fi
exit $(( failures > 0 ? 1 : 0 ))
