#!/usr/bin/env bash
# Builds the project with ThreadSanitizer into build/tsan and runs every
# program that CTest runs there (the test programs and the fuzz targets'
# replays), one after the other (run by hand, not by CI). The programs are
# listed from CTest, each with its arguments and the environment its test
# sets, so that a new program is never left out; a test program runs whole,
# in one process. A test that skips there because it "needs a process of its
# own" (the crash tests fork, which needs a process without other threads)
# then runs alone in a second process. Each run's reports go to
# build/tsan/reports/<program>[.<test>].log; the script ends with a summary
# of the reports per run and answers 1 when any run reported a race or
# failed.
#   scripts/tsan.sh [program ...]      (default: every program)
# TSAN_JOBS sets the build's parallel jobs (default 3).
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/tsan"
jobs="${TSAN_JOBS:-3}"
only=("$@")

# ZV_TSAN instruments the project's own targets only: the build's host tools
# (the picture generator) stay plain. One CTest test per program (or shard):
# the list below takes each program once.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -UCMAKE_C_FLAGS -UCMAKE_CXX_FLAGS -UCMAKE_EXE_LINKER_FLAGS \
  -DZV_TSAN=ON -DZV_SANITIZE=OFF -DZV_WERROR=OFF -DZV_BUILD_TESTS=ON -DZV_BUILD_BENCH=OFF \
  -DZV_CTEST_PER_PROGRAM=ON >/dev/null || exit 2
if [ ${#only[@]} -eq 0 ]; then
  cmake --build "$build" -j "$jobs" || exit 2
else
  cmake --build "$build" -j "$jobs" --target "${only[@]}" || exit 2
fi

# One line per program: its name, its kind ("fuzz" for a fuzz target's
# replay, "missing" for a program not built, else "gtest") and the command
# (environment assignments, program, arguments) quoted for the shell,
# separated by tabs. The shards of a program are one run: their GTEST_*
# variables are dropped.
runs="$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, shlex, sys
seen = set()
for test in json.load(sys.stdin).get("tests", []):
    command = test.get("command")
    if not command:  # CTest found no program
        name = test["name"].split("/")[0]
        if name not in seen:
            seen.add(name)
            print(name + "\tmissing\t")
        continue
    env = {}
    kind = "gtest"
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS" and "fuzz" in prop["value"]:
            kind = "fuzz"
        elif prop["name"] == "ENVIRONMENT":
            for item in prop["value"]:
                key, _, value = item.partition("=")
                env[key] = value
        elif prop["name"] == "ENVIRONMENT_MODIFICATION":
            for item in prop["value"]:
                key, _, rest = item.partition("=")
                op, _, value = rest.partition(":")
                if op == "set":
                    env[key] = value
                elif op == "unset":
                    env[key] = None
    for key in ("GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"):
        env.pop(key, None)
    key = tuple(command)
    if key in seen:
        continue
    seen.add(key)
    words = ["env"]
    words += ["-u " + shlex.quote(k) for k, v in sorted(env.items()) if v is None]
    words += [shlex.quote(k + "=" + v) for k, v in sorted(env.items()) if v is not None]
    words += [shlex.quote(w) for w in command]
    if not os.access(command[0], os.X_OK):
        kind = "missing"
    print(os.path.basename(command[0]) + "\t" + kind + "\t" + " ".join(words))
')" || exit 2
if [ -z "$runs" ]; then
  echo "CTest lists no program in $build" >&2
  exit 2
fi

reports="$build/reports"
rm -rf "$reports"
mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
export ZV_SOURCE_DIR="$top"
# The suppressions file names only reports of code that is not ours.
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 suppressions=$top/scripts/tsan.supp"

# A kernel with wide address randomisation can refuse TSan's memory layout;
# such a run is repeated with randomisation off for the process.
run_logged() {
  local log="$1" command="$2"
  timeout 1200 bash -c "exec $command" >"$log" 2>&1
  local rc=$?
  if grep -q "unexpected memory mapping" "$log"; then
    timeout 1200 setarch "$(uname -m)" -R bash -c "exec $command" >"$log" 2>&1
    rc=$?
  fi
  return $rc
}

status=0
summary=""
# Runs one command, logs it as <label>.log and adds its line to the summary.
run_one() {
  local label="$1" command="$2"
  local log="$reports/$label.log"
  echo "== $label"
  run_logged "$log" "$command"
  local rc=$?
  local races tests
  races=$(grep -c "^WARNING: ThreadSanitizer" "$log")
  tests=$(grep -E "^\[  (PASSED|FAILED|SKIPPED)  \] [0-9]+ test" "$log" | tr '\n' ' ')
  [ -n "$tests" ] || tests=$(grep -E "^fuzz replay: [0-9]+ input" "$log" | tr '\n' ' ')
  summary+="$label: exit $rc, $races report(s); $tests"$'\n'
  if [ "$races" -gt 0 ]; then
    summary+="$(grep "^SUMMARY: ThreadSanitizer" "$log" | sort | uniq -c | sed 's/^/    /')"$'\n'
  fi
  if [ "$rc" -ne 0 ] || [ "$races" -gt 0 ]; then
    status=1
  fi
}

while IFS=$'\t' read -r name kind command; do
  if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $name "* ]]; then
    continue
  fi
  if [ "$kind" = missing ]; then
    summary+="$name: not built"$'\n'
    status=1
    continue
  fi
  if [ "$kind" = fuzz ]; then
    run_one "$name" "$command"
    continue
  fi
  run_one "$name" "$command --gtest_color=no"
  # The tests that need a process of their own: each alone.
  alone=$(awk '/needs a process of its own/ { want = 1; next }
               want && /^\[  SKIPPED \] / { print $4; want = 0 }' "$reports/$name.log" | sort -u)
  for test in $alone; do
    run_one "$name.$test" "$command --gtest_color=no --gtest_filter=$test"
  done
done <<<"$runs"

echo
echo "ThreadSanitizer summary (logs in $reports):"
printf '%s' "$summary"
exit $status
