#!/bin/sh
# Builds the container fuzzer with clang and libFuzzer (not part of CI).
#   lib/FileCache/fuzz/build.sh [output-folder]
# Run:  <output>/fuzz_container -max_total_time=300 <corpus-copy> lib/FileCache/fuzz/corpus
# (give a writable copy of the corpus first so the seeds in the repo stay small).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
out=${1:-$top/build/fuzz}
mkdir -p "$out"
command -v clang++ >/dev/null || { echo "clang++ missing: apt-get install clang" >&2; exit 1; }
qt=$(pkg-config --cflags --libs Qt5Core)
srcs=""
for d in hlib dbgc fsw file_watcher FileCache; do
  for f in "$top/lib/$d"/*.cpp; do srcs="$srcs $f"; done
done
# shellcheck disable=SC2086
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$top/lib/hlib" -I"$top/lib/dbgc" -I"$top/lib/fsw" -I"$top/lib/file_watcher" -I"$top/lib/FileCache" \
  $srcs "$here/fuzz_container.cpp" $qt -lz -lpthread -o "$out/fuzz_container"
echo "built $out/fuzz_container"
