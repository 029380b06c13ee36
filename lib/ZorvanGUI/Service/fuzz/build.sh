#!/bin/sh
# Builds the libFuzzer target over the library list model's update (items of
# a stand-in list answering any info values and texts) with clang (not part
# of CI) and, with "run", runs it for the given seconds over its seed corpus.
#   lib/ZorvanGUI/Service/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" librarylist ZV_LIBRARY_LIST_FUZZ fuzz_library_list_update \
  lib/ZorvanGUI/Service/fuzz "$here/corpus" 2048 "$@"
