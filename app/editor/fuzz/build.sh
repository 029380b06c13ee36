#!/bin/sh
# Builds the editor's libFuzzer target over received console events and
# meter blocks with clang (not part of CI) and, with "run", runs it for the
# given seconds over its seed corpus.
#   app/editor/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build="$root/build/fuzz-editor"
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF -DZV_EDITOR_FUZZ=ON >/dev/null
cmake --build "$build" -j3 --target fuzz_link_rules
out="$build/app/editor"
echo "fuzzer in $out"
if [ "${1:-}" = "run" ]; then
  seconds=${2:-180}
  corpus="$build/corpus/fuzz_link_rules"
  mkdir -p "$corpus"
  cp "$here/corpus/"* "$corpus/" 2>/dev/null || true
  "$out/fuzz_link_rules" -max_total_time="$seconds" -max_len=4096 "$corpus"
fi
