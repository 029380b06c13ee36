#!/bin/sh
# Builds the bookmark libFuzzer target with clang (not part of CI) and, with
# "run", runs it for the given seconds over its seed corpus.
#   lib/ZorvanGUI/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" zorvangui ZV_ZORVANGUI_FUZZ fuzz_bookmark lib/ZorvanGUI/fuzz "$here/corpus" 2048 "$@"
