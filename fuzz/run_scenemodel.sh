#!/usr/bin/env bash
# Builds and runs the scene-model fuzz target (SceneModelFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_scenemodel.sh [seconds]
#
# Default: 60 seconds. The layer and the engine library are built with clang and the
# sanitizers into build/fuzz/engine-sanitize; the corpus grows in
# build/fuzz/corpus/SceneModelFuzz from an empty start (the target reads its input as a
# stream of choices). A finding stops the run with a non-zero exit and leaves crash-*
# files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_scene_fuzzer SceneModelFuzz

corpus="$out/corpus/SceneModelFuzz"
mkdir -p "$corpus"

echo "== SceneModelFuzz: ${seconds}s"
(cd "$out" && ./SceneModelFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=16384 \
     -print_final_stats=1 "$corpus")
