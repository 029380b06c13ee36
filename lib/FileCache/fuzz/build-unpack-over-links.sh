#!/bin/sh
# Builds the unpack-over-links fuzzer (folder archives unpacked into a
# destination holding symbolic links) with clang and libFuzzer (not part of
# CI) and, with "run", runs it for the given seconds over a copy of its seed
# corpus (written by make_unpack_over_links_seeds.py).
#   lib/FileCache/fuzz/build-unpack-over-links.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" filecache-unpack ZV_FILECACHE_FUZZ fuzz_unpack_over_links lib/FileCache/fuzz \
  "$here/corpus_unpack_over_links" 65536 "$@"
