#!/bin/sh
# Builds the libFuzzer target over the intake of a file a console sends into
# a bank (announced size, name and bytes as a hostile console sends them)
# with clang (not part of CI) and, with "run", runs it for the given seconds
# over its seed corpus (a scene and a library file as the console stores
# them, behind the transfer's header).
#   lib/ZorvanCore/fuzz_received/build.sh [run [seconds]]
# The seeds are written by the target itself, from the repository's QZ6
# definitions:
#   ZV_SOURCE_DIR=<top> ZV_RECEIVE_MAKE_SEEDS=<corpus folder> <build>/lib/ZorvanCore/fuzz_received/fuzz_received_file
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/fuzz-target.sh" received-file ZV_RECEIVED_FILE_FUZZ fuzz_received_file \
  lib/ZorvanCore/fuzz_received "$here/corpus" 1048576 "$@"
