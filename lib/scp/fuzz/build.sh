#!/bin/sh
# Builds the SCP command-set libFuzzer target with clang (not part of CI)
# and, with "run", runs it for the given seconds over its seed corpus.
#   lib/scp/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" scp ZV_SCP_FUZZ fuzz_scp_commands lib/scp/fuzz "$here/corpus" 4096 "$@"
