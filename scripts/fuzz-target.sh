#!/bin/sh
# Builds one libFuzzer target with clang and, with "run", runs it for the
# given seconds over a copy of its seed corpus (the test build replays the
# committed seeds of every target under CTest: cmake/ZvFuzz.cmake). Each fuzz
# folder's build.sh calls this with its own target:
#   scripts/fuzz-target.sh <name> <cmake option> <target> <folder> <seed corpus> <max len> [run [seconds]]
# <folder> is the target's folder below the source root; the build goes to
# build/fuzz-<name>. The seed corpus must be a folder holding at least one
# file. FUZZ_ENV may name variables the fuzzer runs with (for example a
# leak-suppression file).
# The fuzzer runs with HOME, TMPDIR and the XDG folders in a fresh folder
# below the build (build/fuzz-<name>/run-XXXXXX), never the user's own; the
# run fails when the target left a file in that HOME (its cache folder
# aside) or anything in that TMPDIR (made empty for the run). The folder is
# removed after a run that passed, kept after one that failed.
set -eu
[ $# -ge 6 ] || { echo "usage: $0 name option target folder corpus maxlen [run [seconds]]" >&2; exit 2; }
name=$1 option=$2 target=$3 folder=$4 seeds=$5 maxlen=$6
shift 6
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz-$name"
if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
  echo "$target: the seed corpus $seeds is missing or empty" >&2
  exit 1
fi
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF "-D$option=ON" >/dev/null
# The build runs host tools (the picture generator) made with the same
# sanitizers: Qt's own allocations at their exit are no finding of ours.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j3 --target "$target"
out="$build/$folder"
echo "fuzzer in $out"
if [ "${1:-}" = "run" ]; then
  seconds=${2:-180}
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp -R "$seeds/." "$corpus/"
  scratch=$(mktemp -d "$build/run-XXXXXX")
  home="$scratch/home"
  mkdir -p "$home/.cache" "$home/.config" "$home/.local/share" "$scratch/tmp"
  mkdir -m 700 "$scratch/runtime"
  rc=0
  # One input may take 10 s and 2 GB at most (FUZZ_TIMEOUT, FUZZ_RSS_LIMIT_MB):
  # an input that takes longer is a finding, not a wait.
  env HOME="$home" TMPDIR="$scratch/tmp" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$scratch/runtime" ZV_SOURCE_DIR="$root" ${FUZZ_ENV:-} \
    "$out/$target" -max_total_time="$seconds" -max_len="$maxlen" -timeout="${FUZZ_TIMEOUT:-10}" \
      -rss_limit_mb="${FUZZ_RSS_LIMIT_MB:-2048}" -artifact_prefix="$build/" "$corpus" || rc=$?
  left=$(find "$home" -path "$home/.cache" -prune -o ! -type d -print)
  if [ -n "$left" ]; then
    echo "$target wrote into its home folder:" >&2
    echo "$left" >&2
    [ "$rc" -ne 0 ] || rc=1
  fi
  left=$(find "$scratch/tmp" -mindepth 1 -maxdepth 1 -print)
  if [ -n "$left" ]; then
    echo "$target left in its temporary folder:" >&2
    echo "$left" >&2
    [ "$rc" -ne 0 ] || rc=1
  fi
  if [ "$rc" -eq 0 ]; then
    rm -rf "$scratch"
  else
    echo "the run's folder is kept: $scratch" >&2
  fi
  exit "$rc"
fi
