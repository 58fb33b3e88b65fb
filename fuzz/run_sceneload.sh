#!/usr/bin/env bash
# Builds and runs the scene-loading fuzz target (SceneLoadFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_sceneload.sh [seconds]
#
# Default: 60 seconds. The layer and the engine library are built with clang and the
# sanitizers into build/fuzz/engine-sanitize (shared with run_scenemodel.sh), the
# scene-pack builder into build/fuzz/tools; the corpus in build/fuzz/corpus/SceneLoadFuzz
# is seeded with the test packs built from tests/data/scenes. A finding stops the run with
# a non-zero exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_scene_fuzzer SceneLoadFuzz glimm_scene_pack_builder

corpus="$out/corpus/SceneLoadFuzz"
mkdir -p "$corpus"
for description in "$here"/tests/data/scenes/*.json; do
  "$engine/tools/glimm_scene_pack_builder" "$description" "$corpus/$(basename "$description" .json).sss"
done

echo "== SceneLoadFuzz: ${seconds}s"
(cd "$out" && ./SceneLoadFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
     -print_final_stats=1 "$corpus")
