#!/bin/sh
# Builds the mini-LCD libFuzzer target with clang (not part of CI) and, with
# "run", runs it for the given seconds over its seed corpus.
#   lib/mini_lcd/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" minilcd ZV_MINILCD_FUZZ fuzz_mini_lcd lib/mini_lcd/fuzz "$here/corpus" 4096 "$@"
