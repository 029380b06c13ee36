#!/bin/sh
# Builds the editor's libFuzzer target over received console events and
# meter blocks with clang (not part of CI) and, with "run", runs it for the
# given seconds over its seed corpus.
#   app/editor/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" editor ZV_EDITOR_FUZZ fuzz_link_rules app/editor/fuzz "$here/corpus" 4096 "$@"
