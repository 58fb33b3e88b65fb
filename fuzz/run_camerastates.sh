#!/usr/bin/env bash
# Builds and runs the controlled camera's state-file fuzz target (CameraStatesFuzz) with
# libFuzzer (Debian clang).
#
#   fuzz/run_camerastates.sh [seconds]
#
# Default: 60 seconds. The corpus grows in build/fuzz/corpus/CameraStatesFuzz from an empty
# start. A finding stops the run with a non-zero exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_scene_fuzzer CameraStatesFuzz

corpus="$out/corpus/CameraStatesFuzz"
mkdir -p "$corpus"

echo "== CameraStatesFuzz: ${seconds}s"
(cd "$out" && ./CameraStatesFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=4096 \
     -print_final_stats=1 "$corpus")
