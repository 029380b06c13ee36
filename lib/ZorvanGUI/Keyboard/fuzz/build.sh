#!/bin/sh
# Builds the libFuzzer target over the keyboard views' typed-text paths (the
# numeric keyboards' value expressions and the scene keyboard's fade time)
# with clang (not part of CI) and, with "run", runs it for the given seconds
# over its seed corpus.
#   lib/ZorvanGUI/Keyboard/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" typedvalues ZV_TYPED_VALUE_FUZZ fuzz_typed_values \
  lib/ZorvanGUI/Keyboard/fuzz "$here/corpus" 256 "$@"
