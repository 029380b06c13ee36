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
#
# Every scene runs in a temporary home made for this run (its own HOME, XDG
# data, config, cache and runtime folders, and a fresh working folder), so a
# scene starts from the same state each time and never reads or writes the
# user's settings ("ZOVezari.ini"), memory backups or data folder
# (~/.local/share). Before and after the run the script lists the user's
# ~/.local/share and the calling working folder (outside build/, where the
# pictures go) and fails when either listing changed.
#
# The scenes also run the overlap check (lib/ZorvanGUI/tests/
# zorvangui_scenes_overlaps.cpp): every label's text rectangle is laid
# against the widgets drawn over it. Its findings go to
# build/screenshots/overlaps.txt and are printed at the end; with
# ZV_OVERLAPS_STRICT=1 any finding fails the run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# The scenes are drawn with the release build of the run command
# (scripts/run-editor.sh, build/release): what it built is reused, and only
# the scene programs are added. ZV_SHOTS_BUILD names an existing build
# folder to draw with instead (the test build, say), which is then built but
# not configured again.
if [ -n "${ZV_SHOTS_BUILD:-}" ]; then
  build="$ZV_SHOTS_BUILD"
fi
# ZV_SHOTS_OUT names another folder for the pictures and the report.
out="${ZV_SHOTS_OUT:-$top/build/screenshots}"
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

if [ -z "${ZV_SHOTS_BUILD:-}" ]; then
  build="$("$top/scripts/release-build.sh")"
fi
cmake --build "$build" --target "${targets[@]}"

# What the run must leave alone, listed before it starts.
user_share="${HOME:-/nonexistent}/.local/share"
caller="$(pwd)"
listing() {
  # path, size and modification time of everything below $1, sorted; the
  # caller's build/ folder (the pictures' destination) is left out.
  if [ -d "$1" ]; then
    (cd "$1" && find . -path ./build -prune -o -printf '%p %s %T@\n' 2>/dev/null | LC_ALL=C sort)
  fi
}
share_before="$(listing "$user_share")"
caller_before="$(listing "$caller")"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/zv-scenes.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
overlaps="$out/overlaps.txt"
: > "$overlaps"

run() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  else
    "$@"
  fi
}

failed=()
for s in "${scenes[@]}"; do
  scene_target=""; scene_program=""; scene_args=()
  # shellcheck disable=SC1090
  source "$top/scripts/scenes/$s.sh"
  # A fresh home per scene: the same start state for every scene and run.
  home="$scratch/$s"
  mkdir -p "$home/home" "$home/data" "$home/config" "$home/cache" "$home/run" "$home/work"
  chmod 700 "$home/run"
  report="$home/overlaps.txt"
  # A scene that fails is named at the end; the others are still drawn.
  if (
    cd "$home/work"
    export HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
    export XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
    export ZV_OVERLAP_REPORT="$report" ZV_OVERLAP_SCENE="$s"
    run "$build/$scene_program" "${scene_args[@]}" "$out/$s.png"
  ); then
    echo "$out/$s.png"
  else
    failed+=("$s")
  fi
  if [ -s "$report" ]; then
    cat "$report" >> "$overlaps"
  else
    echo "$s: no widgets checked" >> "$overlaps"
  fi
done

status=0
if [ ${#failed[@]} -gt 0 ]; then
  echo "scenes that failed: ${failed[*]}" >&2
  status=1
fi
if [ "$share_before" != "$(listing "$user_share")" ]; then
  echo "the run changed $user_share:" >&2
  diff <(echo "$share_before") <(listing "$user_share") >&2 || true
  status=1
fi
if [ "$caller_before" != "$(listing "$caller")" ]; then
  echo "the run changed the working folder $caller:" >&2
  diff <(echo "$caller_before") <(listing "$caller") >&2 || true
  status=1
fi
[ $status -eq 0 ] && echo "unchanged: $user_share and $caller (outside build/)"

echo "overlap check ($overlaps):"
cat "$overlaps"
if [ "${ZV_OVERLAPS_STRICT:-0}" = 1 ] && grep -q -e '^  ' "$overlaps"; then
  status=1
fi
exit $status
