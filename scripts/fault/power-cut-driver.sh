#!/usr/bin/env bash
# Power-cut driver (by hand; CI runs the same tables as the tests
# ZorvanCorePowerCut_tests and ZvEditorPowerCut_tests over a spread of each
# operation's cut points, this the full sweep, ZV_POWER_CUT_FULL=1): for
# each operation that changes a user's files, at every file step of it and
# after its last step, the state that a power cut leaves under each model of the disk
# ("only what was flushed", "renames kept": lib/fsw/tests/fsw_power_cut.h)
# is started again through the editor's real start, and compared with the
# state before the operation and after it. Prints each operation's rows and
# every cut point that is not all old or all new or that lost or left
# something, then one table per model for each program.
#
#   scripts/fault/power-cut-driver.sh [build folder] [GoogleTest filter]
#
# The filter picks operations by test name ("*LibraryStore*",
# "*Settings*:*Extraction*", "*copy_tree*"); default: all, the tests that a
# test run leaves out included (the library and scene manager's operations
# whose steps lie in its pages: the paste of a cut, a PC scene moved onto
# the bank, New Folder; their rows show what those steps leave). With
# ZV_POWER_CUT_KEEP=1 each operation's folders (its starting state, its
# recording and the state of the last start) stay, and their place is
# printed.
set -u
build=${1:-build/test}
filter=${2:-*}
programs=("$build/lib/ZorvanCore/ZorvanCorePowerCut_tests" "$build/app/editor/ZvEditorPowerCut_tests")
for program in "${programs[@]}"; do
  if [ ! -x "$program" ]; then
    echo "build the tests first: cmake --build $build --target ZorvanCorePowerCut_tests ZvEditorPowerCut_tests" >&2
    exit 2
  fi
done
export QT_QPA_PLATFORM=offscreen
export ZV_POWER_CUT_FULL=${ZV_POWER_CUT_FULL:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for program in "${programs[@]}"; do
  "$program" --gtest_filter="$filter" --gtest_also_run_disabled_tests || status=1
done
exit $status
