#!/usr/bin/env bash
# Builds every target with AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings fatal, and runs every test with CTest.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/test"
jobs="$(nproc)"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZV_SANITIZE=ON -DZV_WERROR=ON -DZV_BUILD_TESTS=ON -DZV_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
