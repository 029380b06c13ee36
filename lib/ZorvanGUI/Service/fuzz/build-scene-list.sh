#!/bin/sh
# Builds the libFuzzer target over the scene list model (rows of a stand-in
# bank answering arbitrary number texts and information values, and sorting
# them) and the scene labels as they come from memory, with clang (not part
# of CI) and, with "run", runs it for the given seconds over its seed corpus.
#   lib/ZorvanGUI/Service/fuzz/build-scene-list.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" scenelistrows ZV_SCENE_LIST_FUZZ fuzz_scene_list_rows \
  lib/ZorvanGUI/Service/fuzz "$here/corpus-scene-list" 1024 "$@"
