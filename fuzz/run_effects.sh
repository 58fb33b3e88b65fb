#!/usr/bin/env bash
# Builds and runs the effect fuzz target with libFuzzer (Debian clang).
#
#   fuzz/run_effects.sh [seconds]
#
# EffectFuzz: D3DXCreateEffect and a pass loop on the reference device, seeded with the
# built-in water effects. Default: 60 seconds. Built like the scene targets
# (fuzz/engine_fuzz.sh), with the layer's library alone; the corpus grows in
# build/fuzz/corpus/EffectFuzz.
# A finding stops the run with a non-zero exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_engine_fuzzer EffectFuzz platform

corpus="$out/corpus/EffectFuzz"
mkdir -p "$corpus"
cp "$here/resources/effects/water.fx" "$here/resources/effects/MarlowenWater.fx" "$corpus/"
echo "== EffectFuzz: ${seconds}s"
(cd "$out" && ./EffectFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=16384 \
     -print_final_stats=1 "$corpus")
