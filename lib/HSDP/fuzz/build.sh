#!/bin/sh
# Builds the discovery datagram libFuzzer target with clang (not part of CI)
# and, with "run", runs it for the given seconds over its seed corpus.
#   lib/HSDP/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" hsdp ZV_HSDP_FUZZ fuzz_hsdp_datagram lib/HSDP/fuzz "$here/corpus" 4096 "$@"
