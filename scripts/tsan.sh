#!/usr/bin/env bash
# Builds the project with ThreadSanitizer into build/tsan and runs every
# entry that CTest lists there (each shard of a test program, each fuzz
# target's replay), one after the other (run by hand, not by CI). The entries
# are taken from CTest, each with its arguments, the environment its test
# sets (a shard's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX among it), its
# working folder when the test names one, and its own time limit (the
# test's TIMEOUT, as in the normal test run), so that a new program is never
# left out and a long program's shards do not share one limit. A test that CTest judges by its output (PASS_REGULAR_EXPRESSION,
# FAIL_REGULAR_EXPRESSION, WILL_FAIL) is judged here the same way. A test
# that skips there because it "needs a process of its own" (the crash tests
# fork, which needs a process without other threads) then runs alone in a
# process of its own. Each run's reports go to
# build/tsan/reports/<entry>[.<test>].log (<entry>: the program, with
# ".shard<i>" for a shard); the script ends with a summary of the reports
# per run and answers 1 when any run reported a race or failed.
#   scripts/tsan.sh [program or CTest entry ...]      (default: everything)
# A program names all of its shards; "MMSFuncConfig_tests/2" names one.
# TSAN_JOBS sets the build's parallel jobs (default 3); TSAN_REPORTS another
# folder for the reports (runs of several lists side by side each need one).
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
  # A shard's entry is built as its program.
  targets=()
  for entry in "${only[@]}"; do
    targets+=("${entry%%/*}")
  done
  cmake --build "$build" -j "$jobs" --target $(printf '%s\n' "${targets[@]}" | sort -u) || exit 2
fi

# One line per CTest entry, fields separated by tabs: the entry's name
# (a shard's is <program>/<i>), its program's name, its kind ("fuzz" for a
# fuzz target's replay, "missing" for a program not built, else "gtest"),
# its time limit in seconds, the command (environment assignments, program,
# arguments) quoted for the shell, the same command without the sharding
# variables (for a test run alone), and "-" or, for a test whose verdict
# CTest takes from its output (PASS_REGULAR_EXPRESSION,
# FAIL_REGULAR_EXPRESSION, WILL_FAIL), those properties (JSON in base64).
runs="$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import base64, json, os, shlex, sys
for test in json.load(sys.stdin).get("tests", []):
    name = test["name"]
    command = test.get("command")
    if not command:  # CTest found no program
        print("\t".join([name, name.split("/")[0], "missing", "0", "-", "-", "-"]))
        continue
    env = {}
    verdict = {}
    folder = None  # the WORKING_DIRECTORY of the test, when it names one
    kind = "gtest"
    # As ctest --timeout 300 in the normal run: the limit of a test
    # without a TIMEOUT of its own.
    timeout = 300
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS" and "fuzz" in prop["value"]:
            kind = "fuzz"
        elif prop["name"] == "TIMEOUT":
            timeout = int(float(prop["value"]))
        elif prop["name"] == "WORKING_DIRECTORY":
            folder = prop["value"]
        elif prop["name"] in ("PASS_REGULAR_EXPRESSION", "FAIL_REGULAR_EXPRESSION", "WILL_FAIL"):
            verdict[prop["name"]] = prop["value"]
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
    def quoted(variables):
        words = ["env"]
        if folder:
            words += ["-C", shlex.quote(folder)]
        words += ["-u " + shlex.quote(k) for k, v in sorted(variables.items()) if v is None]
        words += [shlex.quote(k + "=" + v) for k, v in sorted(variables.items()) if v is not None]
        words += [shlex.quote(w) for w in command]
        return " ".join(words)
    whole = {k: v for k, v in env.items() if k not in ("GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX")}
    if not os.access(command[0], os.X_OK):
        kind = "missing"
    told = base64.b64encode(json.dumps(verdict).encode()).decode() if verdict else "-"
    print("\t".join([name, os.path.basename(command[0]), kind, str(timeout), quoted(env), quoted(whole), told]))
')" || exit 2
if [ -z "$runs" ]; then
  echo "CTest lists no program in $build" >&2
  exit 2
fi

reports="${TSAN_REPORTS:-$build/reports}"
rm -rf "$reports"
mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
export ZV_SOURCE_DIR="$top"
# The suppressions file names only reports of code that is not ours.
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 suppressions=$top/scripts/tsan.supp"

# A kernel with wide address randomisation can refuse TSan's memory layout;
# such a run is repeated with randomisation off for the process.
# A run that outlasts its limit is ended (exit 124).
run_logged() {
  local log="$1" limit="$2" command="$3"
  timeout "$limit" bash -c "exec $command" >"$log" 2>&1
  local rc=$?
  if grep -q "unexpected memory mapping" "$log"; then
    timeout "$limit" setarch "$(uname -m)" -R bash -c "exec $command" >"$log" 2>&1
    rc=$?
  fi
  return $rc
}

status=0
summary=""
# The verdict of a run whose test CTest judges by its output: 0 or 1 from
# the exit status, the log and the properties (CTest's rules: a matching
# pass expression passes whatever the exit status, a matching fail
# expression fails, WILL_FAIL turns the verdict round).
judged() {
  local rc="$1" log="$2" told="$3"
  python3 - "$rc" "$log" "$told" <<'PY'
import base64, json, re, sys
rc, log, told = int(sys.argv[1]), sys.argv[2], json.loads(base64.b64decode(sys.argv[3]))
out = open(log, errors="replace").read()
passing = told.get("PASS_REGULAR_EXPRESSION")
passed = any(re.search(r, out, re.S) for r in passing) if passing else rc == 0
if any(re.search(r, out, re.S) for r in told.get("FAIL_REGULAR_EXPRESSION", [])):
    passed = False
if str(told.get("WILL_FAIL", "")).upper() in ("1", "ON", "TRUE", "YES"):
    passed = not passed
sys.exit(0 if passed else 1)
PY
}

# Runs one command, logs it as <label>.log and adds its line to the summary.
run_one() {
  local label="$1" limit="$2" command="$3" told="${4:--}"
  local log="$reports/$label.log"
  echo "== $label"
  run_logged "$log" "$limit" "$command"
  local rc=$?
  [ "$rc" -ne 124 ] || echo "(ended after its limit of $limit s)" >>"$log"
  local exited="exit $rc"
  if [ "$told" != "-" ] && [ "$rc" -ne 124 ]; then
    judged "$rc" "$log" "$told"
    rc=$?
    exited+=" (its output: $([ "$rc" -eq 0 ] && echo passed || echo failed))"
  fi
  local races tests
  races=$(grep -c "^WARNING: ThreadSanitizer" "$log")
  tests=$(grep -E "^\[  (PASSED|FAILED|SKIPPED)  \] [0-9]+ test" "$log" | tr '\n' ' ')
  [ -n "$tests" ] || tests=$(grep -E "^fuzz replay: [0-9]+ input" "$log" | tr '\n' ' ')
  [ "$rc" -ne 124 ] || tests+="ended after its limit of $limit s"
  summary+="$label: $exited, $races report(s); $tests"$'\n'
  if [ "$races" -gt 0 ]; then
    summary+="$(grep "^SUMMARY: ThreadSanitizer" "$log" | sort | uniq -c | sed 's/^/    /')"$'\n'
  fi
  if [ "$rc" -ne 0 ] || [ "$races" -gt 0 ]; then
    status=1
  fi
}

while IFS=$'\t' read -r entry name kind limit command whole told; do
  if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $name "* ]] && [[ " ${only[*]} " != *" $entry "* ]]; then
    continue
  fi
  label="$name"
  if [ "$entry" != "$name" ]; then
    label="$name.shard${entry##*/}"
  fi
  if [ "$kind" = missing ]; then
    summary+="$label: not built"$'\n'
    status=1
    continue
  fi
  if [ "$kind" = fuzz ]; then
    run_one "$label" "$limit" "$command" "$told"
    continue
  fi
  run_one "$label" "$limit" "$command --gtest_color=no" "$told"
  # The tests that need a process of their own: each alone, in the whole
  # program (a filter within a shard might find nothing).
  alone=$(awk '/needs a process of its own/ { want = 1; next }
               want && /^\[  SKIPPED \] / { print $4; want = 0 }' "$reports/$label.log" | sort -u)
  for test in $alone; do
    run_one "$name.$test" "$limit" "$whole --gtest_color=no --gtest_filter=$test"
  done
done <<<"$runs"

echo
echo "ThreadSanitizer summary (logs in $reports):"
printf '%s' "$summary"
exit $status
