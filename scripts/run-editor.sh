#!/usr/bin/env bash
# Builds the editor (release build, build/release) and starts it. Where no
# display exists it runs under Xvfb. scripts/screenshots.sh draws its scenes
# with the same build folder.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$("$top/scripts/release-build.sh")"
cmake --build "$build" --target qz-editor
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$build/app/qz-editor" "$@"
fi
exec "$build/app/qz-editor" "$@"
