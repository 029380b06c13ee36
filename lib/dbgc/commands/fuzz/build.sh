#!/bin/sh
# Builds the memory module's word libFuzzer target with clang (not part of CI)
# and, with "run", runs it for the given seconds over its seed corpus.
#   lib/dbgc/commands/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" mms ZV_DBGC_MMS_FUZZ fuzz_mms_words lib/dbgc/commands/fuzz "$here/corpus" 256 "$@"
