#!/usr/bin/env bash
# Renders named screenshot scenes under Xvfb into build/screenshots/<scene>.png.
#
#   scripts/screenshots.sh            every scene
#   scripts/screenshots.sh a b        the scenes a and b
#
# A scene is a file scripts/scenes/<scene>.sh that sets two variables:
#   scene_target   the CMake target that draws it
#   scene_program  the program's path relative to the build folder
# and may set scene_args (an array), to which the script appends the output
# path. The program draws its window and saves it as PNG at that path.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/shots"
out="$top/build/screenshots"
mkdir -p "$out"

scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
  for f in "$top"/scripts/scenes/*.sh; do
    [ -e "$f" ] || continue
    scenes+=("$(basename "$f" .sh)")
  done
fi
if [ ${#scenes[@]} -eq 0 ]; then
  echo "no scenes defined" >&2
  exit 1
fi

targets=()
for s in "${scenes[@]}"; do
  f="$top/scripts/scenes/$s.sh"
  [ -f "$f" ] || { echo "unknown scene: $s" >&2; exit 1; }
  scene_target=""
  # shellcheck disable=SC1090
  source "$f"
  targets+=("$scene_target")
done

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZV_BUILD_TESTS=ON -DZV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

run() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  else
    "$@"
  fi
}

for s in "${scenes[@]}"; do
  scene_target=""; scene_program=""; scene_args=()
  # shellcheck disable=SC1090
  source "$top/scripts/scenes/$s.sh"
  run "$build/$scene_program" "${scene_args[@]}" "$out/$s.png"
  echo "$out/$s.png"
done
