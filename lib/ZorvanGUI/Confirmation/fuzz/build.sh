#!/bin/sh
# Builds the libFuzzer target over the recalled-library warning (titles and
# names as library files hold them, through the title's elision and the
# warning text) with clang (not part of CI) and, with "run", runs it for the
# given seconds over its seed corpus.
#   lib/ZorvanGUI/Confirmation/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" libraryrecall ZV_LIBRARY_RECALL_FUZZ fuzz_library_recall_warning \
  lib/ZorvanGUI/Confirmation/fuzz "$here/corpus" 512 "$@"
