#!/bin/sh
# Builds the libFuzzer target over the CPU load sampler's reading of the
# process statistics file with clang (not part of CI) and, with "run", runs
# it for the given seconds over its seed corpus.
#   lib/ZorvanGUI/Main/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" cpustat ZV_CPU_STAT_FUZZ fuzz_cpu_stat_line \
  lib/ZorvanGUI/Main/fuzz "$here/corpus" 512 "$@"
