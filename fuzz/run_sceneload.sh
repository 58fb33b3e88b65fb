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
out="$here/build/fuzz"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1"
engine="$out/engine-sanitize"
cmake -S "$here" -B "$engine" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMM_SANITIZE=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="-g -O1 -fsanitize=fuzzer-no-link" \
      -DCMAKE_CXX_FLAGS="-g -O1 -fsanitize=fuzzer-no-link" \
      -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF >/dev/null
cmake --build "$engine" --target glimm_scene glimm_scene_pack_builder -j "${JOBS:-3}"
engine_libs=()
for library in scene effects graphics utils platform; do
  engine_libs+=("$engine/libglimm_$library.a")
done

libs=(-ltinyxml -lpugixml -lpng -ljpeg -lprotobuf -lEGL -lOpenGL -lGL -lX11 -lpthread -ldl)
libs+=($(pkg-config --libs luajit))
for lib in glslang SPIRV HLSL glslang-default-resource-limits MachineIndependent GenericCodeGen OSDependent OGLCompiler \
           SPIRV-Tools-opt SPIRV-Tools spirv-cross-glsl spirv-cross-core; do
  if [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.a" ] || [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.so" ]; then
    libs+=("-l$lib")
  fi
done

clang++ -std=c++20 $flags -fsanitize=fuzzer -I"$here/src" -I"$here/include" -I"$engine/generated/Scene" \
        $(pkg-config --cflags luajit) \
        "$here/fuzz/SceneLoadFuzz.cpp" -Wl,--start-group "${engine_libs[@]}" "${libs[@]}" -Wl,--end-group -o "$out/SceneLoadFuzz"

corpus="$out/corpus/SceneLoadFuzz"
mkdir -p "$corpus"
for description in "$here"/tests/data/scenes/*.json; do
  "$engine/tools/glimm_scene_pack_builder" "$description" "$corpus/$(basename "$description" .json).sss"
done

echo "== SceneLoadFuzz: ${seconds}s"
(cd "$out" && ./SceneLoadFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
     -print_final_stats=1 "$corpus")
