#!/bin/sh
# Builds the debug console's parser libFuzzer targets (the kernel's TCP
# tables, the HTTP-line detector, the key line's reader) with clang and, with
# "run", runs each in turn for the given seconds over a copy of its seed
# corpus.
#   lib/dbgc/monitor/fuzz/build.sh [run [seconds]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for target in fuzz_proc_net_tcp fuzz_http_request_line fuzz_key_line; do
  "$here/../../../../scripts/fuzz-target.sh" dbgcmonitor ZV_DBGC_MONITOR_FUZZ "$target" lib/dbgc/monitor/fuzz \
    "$here/corpus/$target" 4096 "$@"
done
