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
t0=$(date +%s)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${compiler[@]}" \
  -DZV_SANITIZE=ON -DZV_WERROR=ON -DZV_BUILD_TESTS=ON -DZV_BUILD_BENCH=ON \
  -DZV_CTEST_PER_PROGRAM=ON -DZV_BUILD_SCENES=OFF >/dev/null
t1=$(date +%s)
# The compilers and the linker ask glibc's malloc for transparent huge
# pages (where the kernel gives them on request): with fewer page-table
# misses in their large heaps they compile the tree in about three quarters
# of the time. The tests' allocations go through the sanitizers' own
# allocator and are left alone.
tunables="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
GLIBC_TUNABLES="$tunables" cmake --build "$build" -j "$jobs"
t2=$(date +%s)
# CTest starts the longest tests first when it knows their times: a new
# build folder starts from the times kept beside this script (CTest keeps
# its own from then on), so that no long shard starts last and runs on alone.
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp "$top/scripts/ctest_cost_data.txt" "$costs"
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 || status=$?
t3=$(date +%s)
echo "configure: $((t1 - t0)) s"
echo "build: $((t2 - t1)) s"
echo "tests: $((t3 - t2)) s"
exit $status
