#!/usr/bin/env bash
# Configures the release build folder build/release, once, the same way for
# the run command (scripts/run-editor.sh) and the screenshot scenes
# (scripts/screenshots.sh), so that the scenes reuse what the run command
# built instead of compiling everything a second time. The scene programs
# are defined with the tests, so the tests are configured too; the callers
# build only the targets they need.
#
#   scripts/release-build.sh            prints the build folder
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/release"
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=ON -DZV_BUILD_BENCH=OFF)
# A folder configured before with other options (the tests off, say) is
# configured again with these; an unchanged one is left as it is.
cache="$build/CMakeCache.txt"
if [ ! -f "$cache" ] || ! grep -q '^ZV_BUILD_TESTS:BOOL=ON$' "$cache" ||
   ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$cache"; then
  cmake -S "$top" -B "$build" "${options[@]}" >/dev/null
fi
echo "$build"
