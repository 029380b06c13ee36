#!/bin/sh
# Builds the debug console modules' libFuzzer target with clang (not part of
# CI) and, with "run", runs it for the given seconds over its seed corpus.
#   lib/ZorvanCore/fuzz_debug_modules/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
export FUZZ_ENV="LSAN_OPTIONS=suppressions=$here/lsan.supp"
exec "$here/../../../scripts/fuzz-target.sh" debugmodules ZV_CORE_DEBUG_MODULES_FUZZ fuzz_debug_modules lib/ZorvanCore/fuzz_debug_modules "$here/corpus" 256 "$@"
