#!/bin/sh
# Builds the libFuzzer target over the input list's clipboard row text (any
# bytes as one line, pasted into a row of the input, output or DCA table on
# QZ6 memory) with clang (not part of CI) and, with "run", runs it for the
# given seconds over its seed corpus (copied lines, lines with separators in
# names, bad colours, icons and numbers).
#   app/editor/InputList/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" inputlist-row-text ZV_INPUTLIST_FUZZ fuzz_row_text app/editor \
  "$here/corpus" 4096 "$@"
