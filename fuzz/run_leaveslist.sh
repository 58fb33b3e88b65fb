#!/usr/bin/env bash
# Builds and runs the leaves list fuzz target (LeavesListFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_leaveslist.sh [seconds]
#
# Default: 60 seconds. Built like the other engine targets (fuzz/engine_fuzz.sh), up to the
# nature library; the leaves fixture pack (tests/data/nature/leaves.json with the nature
# fixture images) is built into build/fuzz first. The corpus grows in
# build/fuzz/corpus/LeavesListFuzz from the leaves tests' lists. A finding stops the run
# with a non-zero exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_engine_fuzzer LeavesListFuzz nature glimm_scene_pack_builder glimm_texture_generator

fixtures="$out/leaves-fixture"
mkdir -p "$fixtures"
"$engine/tools/glimm_texture_generator" "$here/tests/data/nature/images.json" "$fixtures"
cp "$here/tests/data/nature/leaves.json" "$fixtures/leaves.json"
"$engine/tools/glimm_scene_pack_builder" "$fixtures/leaves.json" "$out/leaves.sss"

corpus="$out/corpus/LeavesListFuzz"
mkdir -p "$corpus"
cp "$here"/tests/data/nature/Leaves*.txt "$here/resources/scene/Leaves.txt" "$corpus/"

echo "== LeavesListFuzz: ${seconds}s"
(cd "$out" && ./LeavesListFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=512 \
     -print_final_stats=1 "$corpus")
