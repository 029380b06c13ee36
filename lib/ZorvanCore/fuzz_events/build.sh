#!/bin/sh
# Builds the console-event applier libFuzzer target with clang (not part of
# CI) and, with "run", runs it for the given seconds over its seed corpus.
#   lib/ZorvanCore/fuzz_events/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" events ZV_CORE_EVENTS_FUZZ fuzz_event_appliers lib/ZorvanCore/fuzz_events "$here/corpus" 2048 "$@"
