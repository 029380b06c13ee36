#!/bin/sh
# Builds the libFuzzer target over the operation-log export line with clang
# (not part of CI) and, with "run", runs it for the given seconds over its
# seed corpus.
#   lib/ZorvanGUI/Setting/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" logexport ZV_LOG_EXPORT_FUZZ fuzz_log_export_line \
  lib/ZorvanGUI/Setting/fuzz "$here/corpus" 512 "$@"
