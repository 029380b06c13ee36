#!/bin/sh
# Builds the libFuzzer target over the project-file extraction (arbitrary
# bytes as a ".qzf" extracted beside a sentinel folder) with clang (not part
# of CI) and, with "run", runs it for the given seconds over its seed corpus
# (project files holding "#FILE" blocks of the four bank keys).
#   app/editor/LibSceneManager/fuzz/build-project-extraction.sh [run [seconds]]
# The seeds are written by the target itself, from the repository's QZ6
# definitions:
#   ZV_SOURCE_DIR=<top> ZV_PROJECT_EXTRACTION_MAKE_SEEDS=<corpus folder> <build>/app/editor/LibSceneManager/fuzz/fuzz_project_extraction
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" libscene-manager ZV_LIBSCENE_FUZZ fuzz_project_extraction app/editor/LibSceneManager/fuzz \
  "$here/corpus_project_extraction" 1048576 "$@"
