#!/bin/sh
# Builds the libFuzzer target over the PC pane's folder listing (names of
# any bytes made in a fresh folder as files, folders, links and pipes,
# listed by the library and the scene file model, sorted and searched) with
# clang (not part of CI) and, with "run", runs it for the given seconds over
# its seed corpus.
#   app/editor/LibSceneManager/fuzz/build-folder-listing.sh [run [seconds]]
# The seeds are written by the target itself:
#   ZV_SOURCE_DIR=<top> ZV_FOLDER_LISTING_MAKE_SEEDS=<corpus folder> <build>/app/editor/LibSceneManager/fuzz/fuzz_folder_listing
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" libscene-manager ZV_LIBSCENE_FUZZ fuzz_folder_listing app/editor/LibSceneManager/fuzz \
  "$here/corpus_folder_listing" 4096 "$@"
