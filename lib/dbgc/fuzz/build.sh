#!/bin/sh
# Builds the debug console's escaping-formatter libFuzzer target with clang
# and, with "run", runs it for the given seconds over a copy of its seed
# corpus.
#   lib/dbgc/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for target in fuzz_escaped_format; do
  "$here/../../../scripts/fuzz-target.sh" dbgc ZV_DBGC_FUZZ "$target" lib/dbgc/fuzz \
    "$here/corpus/$target" 4096 "$@"
done
