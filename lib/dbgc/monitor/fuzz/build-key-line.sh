#!/bin/sh
# Builds the libFuzzer target over the key line's reader alone (what a
# client sends first, in the pieces the network may cut it into, and the
# key comparison) with clang and, with "run", runs it for the given seconds
# over a copy of its seed corpus (build.sh builds and runs every target of
# this folder in turn).
#   lib/dbgc/monitor/fuzz/build-key-line.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" dbgcmonitor ZV_DBGC_MONITOR_FUZZ fuzz_key_line lib/dbgc/monitor/fuzz \
  "$here/corpus/fuzz_key_line" 4096 "$@"
