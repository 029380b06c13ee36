#!/bin/sh
# Builds the meter datagram libFuzzer target with clang (not part of CI)
# and, with "run", runs it for the given seconds over its seed corpus.
#   lib/HMDP/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" hmdp ZV_HMDP_FUZZ fuzz_hmdp_datagram lib/HMDP/fuzz "$here/corpus" 4096 "$@"
