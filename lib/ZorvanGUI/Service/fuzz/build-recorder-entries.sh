#!/bin/sh
# Builds the libFuzzer target over the recorder entry intake (names, kinds,
# marks and play times as the recorder's device reports them, into list rows
# and play-list song slots) and the storage path helpers with clang (not
# part of CI) and, with "run", runs it for the given seconds over its seed
# corpus.
#   lib/ZorvanGUI/Service/fuzz/build-recorder-entries.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../../scripts/fuzz-target.sh" recorderentries ZV_RECORDER_ENTRY_FUZZ \
  fuzz_recorder_entries_storage_paths lib/ZorvanGUI/Service/fuzz "$here/corpus-recorder-entries" 2048 "$@"
