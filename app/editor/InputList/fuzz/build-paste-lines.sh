#!/bin/sh
# Builds the libFuzzer target over the input list's paste splitters (any
# bytes as clipboard data, split into lines as plain text from another
# program and as the list's own copied texts, and the lines sent down a
# table of any size from any first row) with clang (not part of CI) and,
# with "run", runs it for the given seconds over its seed corpus.
#   app/editor/InputList/fuzz/build-paste-lines.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" inputlist-paste-lines ZV_INPUTLIST_PASTE_FUZZ fuzz_paste_lines \
  app/editor/InputList/fuzz "$here/corpus-paste-lines" 65536 "$@"
