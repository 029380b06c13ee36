#!/usr/bin/env bash
# Builds every target with AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings fatal, and runs every test with CTest: each test program (or each
# shard of a long one) runs as one process. Configure the build folder with
# -DZV_CTEST_PER_PROGRAM=OFF to list and run the tests one by one. Prints the
# time of each phase at the end.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/test"
jobs="$(nproc)"
# clang compiles the sanitized tree in less than half of GCC's time: a new
# build folder is configured with clang where it is installed (as
# scripts/setup.sh does); a folder already configured keeps its compiler.
compiler=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v clang++ >/dev/null 2>&1; then
  compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
# CTest runs twice as many tests as there are cores: most tests spend a
# good part of their time waiting on timers, sockets and child processes.
test_jobs=$((jobs * 2))
# The longest test programs are built first; their tests then run while the
# rest of the tree (the other tests, the fuzz replays, the benchmarks, and
# the screenshot scene programs, compiled and linked but not run) builds at a
# lower priority, on the time the waiting tests leave the cores. The other
# tests run once everything is built.
first=(ZvEditor_tests ZvEditorTour_tests ZorvanGUI_tests MMSFuncConfig_tests)
first_tests="^($(IFS='|'; echo "${first[*]}"))(/[0-9]+)?\$"
t0=$(date +%s)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${compiler[@]}" \
  -DZV_SANITIZE=ON -DZV_WERROR=ON -DZV_BUILD_TESTS=ON -DZV_BUILD_BENCH=ON \
  -DZV_CTEST_PER_PROGRAM=ON -DZV_BUILD_SCENES=OFF >/dev/null
t1=$(date +%s)
# The compilers and the linker ask glibc's malloc for transparent huge
# pages (where the kernel gives them on request): with fewer page-table
# misses in their large heaps they compile the tree in about three quarters
# of the time. Only the build commands get the setting: the tests run with
# the environment they were given.
build_tunables="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
GLIBC_TUNABLES="$build_tunables" cmake --build "$build" -j "$jobs" --target "${first[@]}"
# CTest starts the longest tests first when it knows their times: a new
# build folder starts from the times kept beside this script (CTest keeps
# its own from then on), so that no long shard starts last and runs on alone.
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp "$top/scripts/ctest_cost_data.txt" "$costs"
fi
export QT_QPA_PLATFORM=offscreen
# The allocator keeps the memory the tests free instead of handing it back
# to the system now and then, and clears large shadow regions in place
# instead of mapping them anew: both only spare system calls and page
# faults (the memory-image tests ran a quarter faster), every check stays.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1:clear_shadow_mmap_threshold=1073741824
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
t2=$(date +%s)
first_log="$build/Testing/Temporary/first-tests.log"
ctest --test-dir "$build" --output-on-failure -j "$test_jobs" --timeout 300 -R "$first_tests" >"$first_log" 2>&1 &
first_pid=$!
status=0
GLIBC_TUNABLES="$build_tunables" nice -n 10 cmake --build "$build" -j "$jobs" --target all zv_scene_programs || status=$?
t3=$(date +%s)
first_status=0
wait "$first_pid" || first_status=$?
cat "$first_log"
if [ "$first_status" -ne 0 ]; then
  status=$first_status
fi
if [ "$status" -eq 0 ]; then
  ctest --test-dir "$build" --output-on-failure -j "$test_jobs" --timeout 300 -E "$first_tests" || status=$?
fi
t4=$(date +%s)
echo "configure: $((t1 - t0)) s"
echo "build: $((t3 - t1)) s (the first tests ran from $((t2 - t1)) s on)"
echo "tests: $((t4 - t2)) s"
echo "build and tests: $((t4 - t1)) s"
exit $status
