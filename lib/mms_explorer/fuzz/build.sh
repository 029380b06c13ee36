#!/bin/sh
# Builds the memory explorer's libFuzzer target (drop payloads, list-file
# lines, field image files) with clang (not part of CI) and, with "run",
# runs it for the given seconds over its seed corpus.
#   lib/mms_explorer/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" mms_explorer ZV_MMS_EXPLORER_FUZZ fuzz_explorer_files lib/mms_explorer/fuzz "$here/corpus" 65536 "$@"
