#!/bin/sh
# Builds the libFuzzer target over the library list model's update (items of
# a stand-in list answering any info values and texts) with clang (not part
# of CI) and, with "run", runs it for the given seconds over its seed corpus.
# The build runs the picture generator, built with the same sanitizers, whose
# Qt platform keeps a few objects to the end: leaks are looked for in the
# fuzzer's run only.
#   lib/ZorvanGUI/Service/fuzz/build-library-list.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ASAN_OPTIONS=detect_leaks=0 FUZZ_ENV="ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen" \
  exec "$here/../../../../scripts/fuzz-target.sh" librarylist ZV_LIBRARY_LIST_FUZZ fuzz_library_list_update \
  lib/ZorvanGUI/Service/fuzz "$here/corpus-library-list" 2048 "$@"
