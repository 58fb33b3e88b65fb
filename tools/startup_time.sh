#!/bin/bash
# Start-up time of the renderer, headless on the GL backend with the built-in scene, over
# several runs: from the process's start to its first presented scene frame (the log's
# "Total video memory used", which the first scene frame writes just before its Present),
# and to the end of the fade-in (the log's "Deleting splash screen", written when the
# loading picture is gone: in testing mode after the 1.5 s fade's 36 frames of 0.04 s).
# Prints each run and min/median/max in milliseconds of both.
#
#   tools/startup_time.sh <build folder with bin/> [runs, default 5] [second build folder]
#
# Build the renderer first (`make run` does, in build/run). Each run takes the shots of
# tools/run_renderer.sh, in a run folder kept for the build's runs (so caches the
# renderer writes there, such as the grass nets, count from the second run on) and
# deleted afterwards; it takes one shot 2 s into the scene, after the fade-in. With a
# second build the two are timed alternately, run by run, so that both see the same load
# on a shared machine.
set -euo pipefail

builds=("$(realpath "$1")")
runs=${2:-5}
if [ -n "${3:-}" ]; then
    builds+=("$(realpath "$3")")
fi
here=$(dirname "$(realpath "$0")")
run_root=$(mktemp -d)
export GLIMM_TESTING_MODE=1,2,1
trap 'rm -rf "$run_root"' EXIT

# Milliseconds since midnight of a log line's "HH:MM:SS:0mmm" stamp.
stamp_ms() {
    local h m s ms
    IFS=: read -r h m s ms <<<"$1"
    echo $(((10#$h * 3600 + 10#$m * 60 + 10#$s) * 1000 + 10#$ms))
}

# The milliseconds from start to a log line's stamp.
since_start() {
    local log=$1 text=$2 start_day_ms=$3 line
    line=$(grep -m1 -- "- $text" "$log" || true)
    if [ -z "$line" ]; then
        echo "no \"$text\" in $log" >&2
        exit 1
    fi
    echo $((($(stamp_ms "${line%% -*}") - start_day_ms + 86400000) % 86400000))
}

# The milliseconds from start to the first scene frame and to the fade-in's end of one
# run of the build.
time_run() {
    local build=$1 run=$2 start_ns start_day_ms log
    rm -rf "$run/logs"
    start_ns=$(date +%s%N)
    start_day_ms=$((start_ns / 1000000 % 86400000 + $(date +%z | sed 's/^\([+-]\)\(..\)\(..\)$/\1(10#\2*3600000+10#\3*60000)/')))
    start_day_ms=$(((start_day_ms % 86400000 + 86400000) % 86400000))
    bash "$here/run_renderer.sh" "$build" "$run" >/dev/null
    log="$run/logs/Glimm Wyldra.log"
    echo "$(since_start "$log" "Total video memory used" $start_day_ms)" \
        "$(since_start "$log" "Deleting splash screen" $start_day_ms)"
}

declare -A frames fades
for ((i = 1; i <= runs; i++)); do
    for b in "${!builds[@]}"; do
        read -r frame fade < <(time_run "${builds[$b]}" "$run_root/$b")
        echo "run $i, ${builds[$b]}: first scene frame ${frame} ms, fade-in over ${fade} ms"
        frames[$b]+="$frame "
        fades[$b]+="$fade "
    done
done

# "min ..., median ..., max ..." of a list of numbers.
summary() {
    local sorted
    mapfile -t sorted < <(printf '%s\n' $1 | sort -n)
    echo "min ${sorted[0]}, median ${sorted[$((runs / 2))]}, max ${sorted[$((runs - 1))]}"
}

for b in "${!builds[@]}"; do
    echo "${builds[$b]} over $runs runs (ms): start to first scene frame: $(summary "${frames[$b]}");" \
        "start to the fade-in's end: $(summary "${fades[$b]}")"
done
