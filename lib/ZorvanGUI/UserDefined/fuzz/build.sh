#!/bin/sh
# Builds one of the user-defined controls' libFuzzer targets with clang (not
# part of CI) and, with "run", runs it for the given seconds over its seed
# corpus: "texts" (the default) over the assignment texts, "picker" over the
# function picker's positions from stored texts and the choices after them.
#   lib/ZorvanGUI/UserDefined/fuzz/build.sh [texts|picker] [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
target=fuzz_userdef_texts corpus="$here/corpus"
case "${1:-}" in
  texts) shift ;;
  picker) shift; target=fuzz_userdef_picker corpus="$here/corpus-picker" ;;
esac
exec "$here/../../../../scripts/fuzz-target.sh" userdef ZV_USERDEF_FUZZ "$target" \
  lib/ZorvanGUI/UserDefined/fuzz "$corpus" 1024 "$@"
