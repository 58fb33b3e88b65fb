#!/usr/bin/env bash
# Builds and runs the effect fuzz target with libFuzzer (Debian clang).
#
#   fuzz/run_effects.sh [seconds]
#
# EffectFuzz: D3DXCreateEffect and a pass loop on the reference device, seeded with the
# built-in water effects. Default: 60 seconds. The layer is built with clang and the
# sanitizers into build/fuzz/effects-layer (without the vptr check, which cannot see
# glslang's classes: glslang is built without RTTI); the corpus grows in
# build/fuzz/corpus/EffectFuzz.
# A finding stops the run with a non-zero exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="$here/build/fuzz"
flags="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined -g -O1"
cmake -S "$here" -B "$out/effects-layer" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$flags -fsanitize=fuzzer-no-link" \
      -DCMAKE_CXX_FLAGS="$flags -fsanitize=fuzzer-no-link" \
      -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/effects-layer" --target glimm_platform -j "${JOBS:-3}"

source "$here/fuzz/engine_fuzz.sh"
libs=("${layer_libs[@]}")
clang++ -std=c++20 $flags -fsanitize=fuzzer -I"$here/src" "$here/fuzz/EffectFuzz.cpp" \
        "$out/effects-layer/libglimm_platform.a" -Wl,--start-group "${libs[@]}" -Wl,--end-group \
        -o "$out/EffectFuzz"

corpus="$out/corpus/EffectFuzz"
mkdir -p "$corpus"
cp "$here/resources/effects/water.fx" "$here/resources/effects/MarlowenWater.fx" "$corpus/"
echo "== EffectFuzz: ${seconds}s"
(cd "$out" && ./EffectFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=16384 \
     -print_final_stats=1 "$corpus")
