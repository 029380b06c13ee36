#!/bin/sh
# Builds the ComCore libFuzzer targets with clang (not part of CI) and, with
# "run", runs each for the given seconds over its seed corpus.
#   lib/comctrl/Core/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build="$root/build/fuzz-comcore"
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF -DZV_COMCORE_FUZZ=ON >/dev/null
cmake --build "$build" -j4 --target fuzz_frame_packet fuzz_event_parse fuzz_scp
out="$build/lib/comctrl/Core/fuzz"
echo "fuzzers in $out"
if [ "${1:-}" = "run" ]; then
  seconds=${2:-180}
  for f in fuzz_frame_packet fuzz_event_parse fuzz_scp; do
    corpus="$build/corpus/$f"
    mkdir -p "$corpus"
    cp "$here/corpus/$f"/* "$corpus/" 2>/dev/null || true
    "$out/$f" -max_total_time="$seconds" -max_len=4096 "$corpus"
  done
fi
