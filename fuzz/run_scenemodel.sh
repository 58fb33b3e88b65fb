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
out="$here/build/fuzz"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1"
# The sanitizer switch of the build leaves out the vptr check where the layer meets
# glslang (built without RTTI); the effect loader reaches the HLSL compiler.
engine="$out/engine-sanitize"
cmake -S "$here" -B "$engine" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMM_SANITIZE=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="-g -O1 -fsanitize=fuzzer-no-link" \
      -DCMAKE_CXX_FLAGS="-g -O1 -fsanitize=fuzzer-no-link" \
      -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF >/dev/null
cmake --build "$engine" --target glimm_engine glimm_platform -j "${JOBS:-3}"

libs=(-ltinyxml -lpugixml -lpng -ljpeg -lprotobuf -lpthread -ldl)
libs+=($(pkg-config --libs luajit))
for lib in glslang SPIRV HLSL glslang-default-resource-limits MachineIndependent GenericCodeGen OSDependent OGLCompiler \
           SPIRV-Tools-opt SPIRV-Tools spirv-cross-glsl spirv-cross-core; do
  if [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.a" ] || [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.so" ]; then
    libs+=("-l$lib")
  fi
done

clang++ -std=c++20 $flags -fsanitize=fuzzer -I"$here/src" -I"$here/include" -I"$engine/generated/Scene" \
        $(pkg-config --cflags luajit) \
        "$here/fuzz/SceneModelFuzz.cpp" "$engine/libglimm_engine.a" "$engine/libglimm_platform.a" \
        -Wl,--start-group "${libs[@]}" -Wl,--end-group -o "$out/SceneModelFuzz"

corpus="$out/corpus/SceneModelFuzz"
mkdir -p "$corpus"

echo "== SceneModelFuzz: ${seconds}s"
(cd "$out" && ./SceneModelFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=16384 \
     -print_final_stats=1 "$corpus")
