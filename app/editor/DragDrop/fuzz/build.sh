#!/bin/sh
# Builds the libFuzzer target over the checks of a file dropped onto the
# editor (arbitrary bytes as the dropped file) with clang (not part of CI)
# and, with "run", runs it for the given seconds over its seed corpus (a
# library file as the console stores it, and near misses of one).
#   app/editor/DragDrop/fuzz/build.sh [run [seconds]]
# The seeds are written by the target itself, from the repository's QZ6
# definitions:
#   ZV_SOURCE_DIR=<top> ZV_DROP_MAKE_SEEDS=<corpus folder> <build>/app/editor/DragDrop/fuzz/fuzz_dropped_file
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" dropped-file ZV_DRAGDROP_FUZZ fuzz_dropped_file app/editor/DragDrop/fuzz \
  "$here/corpus" 65536 "$@"
