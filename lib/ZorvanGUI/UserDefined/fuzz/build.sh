#!/bin/sh
# Builds the libFuzzer target over the user-defined control texts with clang
# (not part of CI) and, with "run", runs it for the given seconds over its
# seed corpus.
#   lib/ZorvanGUI/UserDefined/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" userdef ZV_USERDEF_FUZZ fuzz_userdef_texts \
  lib/ZorvanGUI/UserDefined/fuzz "$here/corpus" 1024 "$@"
