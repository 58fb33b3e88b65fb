#!/bin/bash
# Start-up time of the renderer: from the process's start to its first scene frame
# (the log's "Deleting splash screen", written when the loading screen gives way to
# the scene), headless on the GL backend with the built-in scene, over several runs.
# Prints each run and min/median/max in milliseconds.
#
#   tools/startup_time.sh <build folder with bin/> [runs, default 5]
#
# Build the renderer first (`make run` does, in build/run). Each run takes the shots of
# tools/run_renderer.sh, in a run folder of its own that is deleted afterwards.
set -euo pipefail

build=$(realpath "$1")
runs=${2:-5}
here=$(dirname "$(realpath "$0")")
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT

# Milliseconds since midnight of a log line's "HH:MM:SS:0mmm" stamp.
stamp_ms() {
    local h m s ms
    IFS=: read -r h m s ms <<<"$1"
    echo $(((10#$h * 3600 + 10#$m * 60 + 10#$s) * 1000 + 10#$ms))
}

times=()
for ((i = 1; i <= runs; i++)); do
    rm -rf "$run/logs"
    start_ns=$(date +%s%N)
    start_day_ms=$((start_ns / 1000000 % 86400000 + $(date +%z | sed 's/^\([+-]\)\(..\)\(..\)$/\1(10#\2*3600000+10#\3*60000)/')))
    start_day_ms=$(((start_day_ms % 86400000 + 86400000) % 86400000))
    bash "$here/run_renderer.sh" "$build" "$run" >/dev/null
    line=$(grep -m1 -- "- Deleting splash screen" "$run/logs/Glimm Wyldra.log" || true)
    if [ -z "$line" ]; then
        echo "run $i: no scene frame in the log" >&2
        exit 1
    fi
    first_frame=$(stamp_ms "${line%% -*}")
    elapsed=$(((first_frame - start_day_ms + 86400000) % 86400000))
    echo "run $i: ${elapsed} ms"
    times+=("$elapsed")
done

mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
echo "start to first scene frame over $runs runs (ms): min ${sorted[0]}," \
    "median ${sorted[$((runs / 2))]}, max ${sorted[$((runs - 1))]}"
