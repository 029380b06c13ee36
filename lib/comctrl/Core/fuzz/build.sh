#!/bin/sh
# Builds the ComCore libFuzzer targets (frame packets, event parsing, SCP
# lines) with clang (not part of CI) and, with "run", runs each in turn for
# the given seconds over a copy of its seed corpus.
#   lib/comctrl/Core/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for target in fuzz_frame_packet fuzz_event_parse fuzz_scp; do
  "$here/../../../../scripts/fuzz-target.sh" comcore ZV_COMCORE_FUZZ "$target" lib/comctrl/Core/fuzz \
    "$here/corpus/$target" 4096 "$@"
done
