#!/usr/bin/env bash
# Crash driver (run by hand, not by CI): kills a child process with SIGKILL at
# random moments of project save and load, backup write, scene store and
# library store, starts again (start-up recovery) and checks that the folder
# holds exactly the state before the operation or exactly the state after it.
#
#   scripts/fault/crash-driver.sh [seconds per operation] [build folder]
#
# Half of the trials kill the child at a random file step (it kills itself
# there, before the step happens), the other half after a random delay from
# outside. Prints per operation: trials, how many ended before and after, and
# every trial that ended in neither (its folder is kept for inspection).
set -u
seconds=${1:-30}
build=${2:-build/test}
child="$build/lib/MMSFunc/config/MMSFunc_fault_child"
if [ ! -x "$child" ]; then
  echo "build the child first: cmake --build $build --target MMSFunc_fault_child" >&2
  exit 2
fi
child=$(cd "$(dirname "$child")" && pwd)/$(basename "$child")
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
top=$(mktemp -d /tmp/crash-driver.XXXXXX)
echo "working in $top"

digest() {
  (cd "$1/work" && find . -type d | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum) |
    sha256sum | cut -d' ' -f1
}

failures=0
for op in project-save project-load backup scene-store library-store; do
  base="$top/$op"
  mkdir -p "$base/start"
  "$child" "$op" "$base/start" prepare || { echo "$op: prepare failed" >&2; exit 1; }
  before=$(digest "$base/start")
  rm -rf "$base/done" && cp -a "$base/start" "$base/done"
  steps=$("$child" "$op" "$base/done" count | sed -n 's/^steps //p')
  "$child" "$op" "$base/done" recover
  after=$(digest "$base/done")
  rm -rf "$base/done" && cp -a "$base/start" "$base/done"
  "$child" "$op" "$base/done" run || { echo "$op: run failed" >&2; exit 1; }
  "$child" "$op" "$base/done" recover
  [ "$(digest "$base/done")" = "$after" ] || { echo "$op: two runs differ" >&2; exit 1; }
  # Time of one run, for the delays of outside kills.
  t0=$(date +%s%N)
  rm -rf "$base/t" && cp -a "$base/start" "$base/t" && "$child" "$op" "$base/t" run
  runNs=$(( $(date +%s%N) - t0 ))
  trials=0; nBefore=0; nAfter=0; nOther=0; killedBySelf=0; killedFromOutside=0; finished=0
  end=$(( $(date +%s) + seconds ))
  while [ "$(date +%s)" -lt "$end" ]; do
    trials=$((trials + 1))
    trial="$base/trial"
    rm -rf "$trial" && cp -a "$base/start" "$trial"
    if [ $((RANDOM % 2)) -eq 0 ]; then
      step=$(( (RANDOM * 32768 + RANDOM) % steps + 1 ))
      rc=$( ("$child" "$op" "$trial" run "$step" >/dev/null 2>&1); echo $? ) 2>/dev/null
      how="step $step"
    else
      delay=$(( (RANDOM * 32768 + RANDOM) % (runNs / 1000 + 1) ))
      rc=$( ("$child" "$op" "$trial" run >/dev/null 2>&1 &
             pid=$!
             sleep "$(printf '0.%06d' "$delay")" 2>/dev/null
             kill -9 "$pid" 2>/dev/null
             wait "$pid" 2>/dev/null
             echo $?) ) 2>/dev/null
      how="after ${delay}us"
    fi
    if [ "$rc" -eq 137 ]; then
      if [ "${how#step}" != "$how" ]; then killedBySelf=$((killedBySelf + 1)); else killedFromOutside=$((killedFromOutside + 1)); fi
    else
      finished=$((finished + 1))
    fi
    "$child" "$op" "$trial" recover 2>/dev/null
    got=$(digest "$trial")
    if [ "$got" = "$before" ]; then
      nBefore=$((nBefore + 1))
    elif [ "$got" = "$after" ]; then
      nAfter=$((nAfter + 1))
    else
      nOther=$((nOther + 1))
      failures=$((failures + 1))
      keep="$base/neither-$trials"
      mv "$trial" "$keep"
      echo "$op: trial $trials (killed $how, exit $rc) is neither before nor after: $keep"
    fi
  done
  echo "$op: $steps file steps; $trials trials ($killedBySelf killed at a step, $killedFromOutside killed from outside, $finished finished first): $nBefore before, $nAfter after, $nOther neither"
done
if [ "$failures" -eq 0 ]; then
  rm -rf "$top"
fi
exit $(( failures > 0 ? 1 : 0 ))
