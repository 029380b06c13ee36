#!/bin/sh
# Builds the libFuzzer target over the cell reads of the library and scene
# manager's PC file models (arbitrary bytes as a ".qzp" and as a ".qzs" file
# in a temporary folder, every column and role read) with clang (not part of
# CI) and, with "run", runs it for the given seconds over its seed corpus (a
# library file and a scene file as the console stores them).
#   app/editor/LibSceneManager/fuzz/build.sh [run [seconds]]
# The seeds are written by the target itself, from the repository's QZ6
# definitions:
#   ZV_SOURCE_DIR=<top> ZV_FILE_MODEL_MAKE_SEEDS=<corpus folder> <build>/app/editor/LibSceneManager/fuzz/fuzz_file_model_cells
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" libscene-manager ZV_LIBSCENE_FUZZ fuzz_file_model_cells app/editor/LibSceneManager/fuzz \
  "$here/corpus" 262144 "$@"
