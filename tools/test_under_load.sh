#!/usr/bin/env bash
# Runs a test suite repeatedly while busy loops keep every core of the machine busy,
# to show that its real-time tests (threads, timers, the sound server) hold up when
# the machine is loaded. The loops are stopped on every way out.
#
#   tools/test_under_load.sh [<configured test build folder>]
#
# Variables: LABEL (the suite, default Platform), REPEAT (runs until the first failure,
# default 10), JOBS (ctest's parallel jobs, default 8), LOAD (busy loops, default one
# per core).
set -euo pipefail

build=${1:-build/test}
readonly LABEL=${LABEL:-Platform}
readonly REPEAT=${REPEAT:-10}
readonly JOBS=${JOBS:-8}
readonly LOAD=${LOAD:-$(nproc)}

if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "$0: $build is not a configured test build" >&2
    exit 2
fi

load_pids=()
stop_load() {
    local pid
    for pid in "${load_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${load_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    load_pids=()
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for ((i = 0; i < LOAD; i++)); do
    bash -c 'while :; do :; done' &
    load_pids+=("$!")
done
echo "== $LOAD busy loops started; ctest -L $LABEL --repeat until-fail:$REPEAT -j$JOBS"
start=$(date +%s)
status=0
ctest --test-dir "$build" -L "$LABEL" --repeat "until-fail:$REPEAT" -j "$JOBS" --output-on-failure \
    --no-tests=error || status=$?
echo "== load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); $(($(date +%s) - start)) s"
exit "$status"
