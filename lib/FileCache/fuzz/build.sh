#!/bin/sh
# Builds the container fuzzer (block container files and their "#FILE"
# blocks, from arbitrary bytes) with clang and libFuzzer (not part of CI) and,
# with "run", runs it for the given seconds over a copy of its seed corpus
# (written by make_seeds.py).
#   lib/FileCache/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" filecache ZV_FILECACHE_FUZZ fuzz_container lib/FileCache/fuzz "$here/corpus" 65536 "$@"
