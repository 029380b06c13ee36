#!/bin/sh
# Builds one libFuzzer target with clang (not part of CI) and, with "run",
# runs it for the given seconds over a copy of its seed corpus. Each fuzz
# folder's build.sh calls this with its own target:
#   scripts/fuzz-target.sh <name> <cmake option> <target> <folder> <seed corpus> <max len> [run [seconds]]
# <folder> is the target's folder below the source root; the build goes to
# build/fuzz-<name>. FUZZ_ENV may name variables the fuzzer runs with
# (for example a leak-suppression file).
set -eu
[ $# -ge 6 ] || { echo "usage: $0 name option target folder corpus maxlen [run [seconds]]" >&2; exit 2; }
name=$1 option=$2 target=$3 folder=$4 seeds=$5 maxlen=$6
shift 6
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz-$name"
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF "-D$option=ON" >/dev/null
# The build runs host tools (the picture generator) made with the same
# sanitizers: Qt's own allocations at their exit are no finding of ours.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j3 --target "$target"
out="$build/$folder"
echo "fuzzer in $out"
if [ "${1:-}" = "run" ]; then
  seconds=${2:-180}
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp "$seeds/"* "$corpus/" 2>/dev/null || true
  env ZV_SOURCE_DIR="$root" ${FUZZ_ENV:-} "$out/$target" -max_total_time="$seconds" -max_len="$maxlen" \
    -artifact_prefix="$build/" "$corpus"
fi
