#!/bin/sh
# Builds the value-expression libFuzzer target with clang (not part of CI)
# and, with "run", runs it for the given seconds over its seed corpus.
#   lib/Expression/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" expression ZV_EXPRESSION_FUZZ fuzz_expression_fromtext lib/Expression/fuzz "$here/corpus/fuzz_expression_fromtext" 256 "$@"
