#!/bin/sh
# Builds the console-event applier libFuzzer target with clang (not part of
# CI) and, with "run", runs it for the given seconds over its seed corpus.
#   lib/ZorvanCore/fuzz_events/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build="$root/build/fuzz-events"
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF -DZV_CORE_EVENTS_FUZZ=ON >/dev/null
cmake --build "$build" -j3 --target fuzz_event_appliers
out="$build/lib/ZorvanCore/fuzz_events"
echo "fuzzer in $out"
if [ "${1:-}" = "run" ]; then
  seconds=${2:-180}
  corpus="$build/corpus/fuzz_event_appliers"
  mkdir -p "$corpus"
  cp "$here/corpus/"* "$corpus/" 2>/dev/null || true
  LSAN_OPTIONS="suppressions=$here/lsan.supp" ZV_SOURCE_DIR="$root" "$out/fuzz_event_appliers" -max_total_time="$seconds" -max_len=2048 -artifact_prefix="$build/" "$corpus"
fi
