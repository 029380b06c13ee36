#!/bin/sh
# Builds the libFuzzer target over the input list's clipboard row text (any
# bytes as one line, pasted into a row of the input, output or DCA table on
# QZ6 memory) with clang (not part of CI) and, with "run", runs it for the
# given seconds over its seed corpus (copied lines, lines with separators in
# names, bad colours, icons and numbers). The build runs the picture
# generator, built with the same sanitizers, whose Qt platform keeps a few
# objects to the end: leaks are looked for in the fuzzer's run only.
#   app/editor/InputList/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ASAN_OPTIONS=detect_leaks=0 FUZZ_ENV="ASAN_OPTIONS=detect_leaks=1" \
  exec "$here/../../../../scripts/fuzz-target.sh" inputlist-row-text ZV_INPUTLIST_FUZZ fuzz_row_text app/editor/InputList/fuzz \
  "$here/corpus" 4096 "$@"
