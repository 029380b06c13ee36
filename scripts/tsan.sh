#!/usr/bin/env bash
# Builds every test program that starts threads with ThreadSanitizer into
# build/tsan and runs them, one program after the other (run by hand, not by
# CI). Each program's reports go to build/tsan/reports/<program>.log; the
# script ends with a summary of the distinct reports per program and answers
# 1 when any program reported a race or failed.
#   scripts/tsan.sh [program ...]      (default: every program below)
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/tsan"
jobs="${TSAN_JOBS:-3}"
# The thread system, sockets, discovery, meters, parameter memory, device
# control, parameter links, console link, core, debug console, console GUI
# and editor programs: each starts threads of its own.
all_suites=(TMS_tests sockets_tests HSDP_tests HMDP_tests MMS_tests devctrl_tests ZorvanMMS_tests ComCore_tests
            ZorvanCore_tests ZorvanDebugConsole_tests ZorvanGUI_tests ZvEditor_tests)
suites=("$@")
[ ${#suites[@]} -eq 0 ] && suites=("${all_suites[@]}")

# ZV_TSAN instruments the project's own targets only: the build's host tools
# (the picture generator) stay plain.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -UCMAKE_C_FLAGS -UCMAKE_CXX_FLAGS -UCMAKE_EXE_LINKER_FLAGS \
  -DZV_TSAN=ON -DZV_SANITIZE=OFF -DZV_WERROR=OFF -DZV_BUILD_TESTS=ON -DZV_BUILD_BENCH=OFF >/dev/null || exit 2
cmake --build "$build" -j "$jobs" --target "${suites[@]}" || exit 2

reports="$build/reports"
rm -rf "$reports"
mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
export ZV_SOURCE_DIR="$top"
# The suppressions file names only races in code that is not ours (Qt).
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 suppressions=$top/scripts/tsan.supp"

# A kernel with wide address randomisation can refuse TSan's memory layout;
# such a run is repeated with randomisation off for the process.
run_suite() {
  local binary="$1" log="$2"
  timeout 1200 "$binary" --gtest_color=no >"$log" 2>&1
  local rc=$?
  if grep -q "unexpected memory mapping" "$log"; then
    timeout 1200 setarch "$(uname -m)" -R "$binary" --gtest_color=no >"$log" 2>&1
    rc=$?
  fi
  return $rc
}

status=0
summary=""
for suite in "${suites[@]}"; do
  binary="$(find "$build/lib" "$build/app" -type f -name "$suite" -perm -u+x 2>/dev/null | head -n 1)"
  if [ -z "$binary" ]; then
    summary+="$suite: not built"$'\n'
    status=1
    continue
  fi
  log="$reports/$suite.log"
  echo "== $suite"
  run_suite "$binary" "$log"
  rc=$?
  races=$(grep -c "^WARNING: ThreadSanitizer" "$log")
  tests=$(grep -E "^\[  (PASSED|FAILED)  \]" "$log" | tr '\n' ' ')
  summary+="$suite: exit $rc, $races report(s); $tests"$'\n'
  if [ "$races" -gt 0 ]; then
    summary+="$(grep "^SUMMARY: ThreadSanitizer" "$log" | sort | uniq -c | sed 's/^/    /')"$'\n'
  fi
  if [ "$rc" -ne 0 ] || [ "$races" -gt 0 ]; then
    status=1
  fi
done
echo
echo "ThreadSanitizer summary (logs in $reports):"
printf '%s' "$summary"
exit $status
