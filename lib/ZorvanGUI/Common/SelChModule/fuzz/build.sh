#!/bin/sh
# Builds the libFuzzer target over the PEQ response curves of any parameter
# block with clang (not part of CI) and, with "run", runs it for the given
# seconds over its seed corpus.
#   lib/ZorvanGUI/Common/SelChModule/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../../scripts/fuzz-target.sh" peqcurve ZV_PEQ_CURVE_FUZZ fuzz_peq_curve_points \
  lib/ZorvanGUI/Common/SelChModule/fuzz "$here/corpus" 256 "$@"
