#!/bin/sh
# Builds the settings-file fuzzer (the INI reader over arbitrary text: read
# from memory, in chunks and from a file, saved and read back) with clang
# and libFuzzer (not part of CI) and, with "run", runs it for the given
# seconds over a copy of its seed corpus (settings texts).
#   lib/FileCache/fuzz/build-ini-text.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" filecache-ini ZV_FILECACHE_FUZZ fuzz_ini_text lib/FileCache/fuzz \
  "$here/corpus_ini_text" 16384 "$@"
