#!/bin/bash
# Start-up time of the renderer: from the process's start to its first scene frame
# (the log's "Deleting splash screen", written when the loading screen gives way to
# the scene), headless on the GL backend with the built-in scene, over several runs.
# Prints each run and min/median/max in milliseconds.
#
#   tools/startup_time.sh <build folder with bin/> [runs, default 5] [second build folder]
#
# Build the renderer first (`make run` does, in build/run). Each run takes the shots of
# tools/run_renderer.sh, in a run folder kept for the build's runs (so caches the
# renderer writes there, such as the grass nets, count from the second run on) and
# deleted afterwards. With a second build the two are timed alternately, run by run, so
# that both see the same load on a shared machine.
set -euo pipefail

builds=("$(realpath "$1")")
runs=${2:-5}
if [ -n "${3:-}" ]; then
    builds+=("$(realpath "$3")")
fi
here=$(dirname "$(realpath "$0")")
run_root=$(mktemp -d)
trap 'rm -rf "$run_root"' EXIT

# Milliseconds since midnight of a log line's "HH:MM:SS:0mmm" stamp.
stamp_ms() {
    local h m s ms
    IFS=: read -r h m s ms <<<"$1"
    echo $(((10#$h * 3600 + 10#$m * 60 + 10#$s) * 1000 + 10#$ms))
}

# The milliseconds from start to the first scene frame of one run of the build.
time_run() {
    local build=$1 run=$2 start_ns start_day_ms line first_frame
    rm -rf "$run/logs"
    start_ns=$(date +%s%N)
    start_day_ms=$((start_ns / 1000000 % 86400000 + $(date +%z | sed 's/^\([+-]\)\(..\)\(..\)$/\1(10#\2*3600000+10#\3*60000)/')))
    start_day_ms=$(((start_day_ms % 86400000 + 86400000) % 86400000))
    bash "$here/run_renderer.sh" "$build" "$run" >/dev/null
    line=$(grep -m1 -- "- Deleting splash screen" "$run/logs/Glimm Wyldra.log" || true)
    if [ -z "$line" ]; then
        echo "no scene frame in the log of $build" >&2
        exit 1
    fi
    first_frame=$(stamp_ms "${line%% -*}")
    echo $(((first_frame - start_day_ms + 86400000) % 86400000))
}

declare -A times
for ((i = 1; i <= runs; i++)); do
    for b in "${!builds[@]}"; do
        elapsed=$(time_run "${builds[$b]}" "$run_root/$b")
        echo "run $i, ${builds[$b]}: ${elapsed} ms"
        times[$b]+="$elapsed "
    done
done

for b in "${!builds[@]}"; do
    mapfile -t sorted < <(printf '%s\n' ${times[$b]} | sort -n)
    echo "${builds[$b]}: start to first scene frame over $runs runs (ms): min ${sorted[0]}," \
        "median ${sorted[$((runs / 2))]}, max ${sorted[$((runs - 1))]}"
done
