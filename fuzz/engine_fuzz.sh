# shellcheck shell=bash
# Sourced by the fuzz run scripts that link the project's libraries.
#
# layer_libs: the system libraries the layer's library (libglimm_platform.a) needs, as
# CMakeLists.txt links them. glslang's and SPIRV-Cross's static libraries refer to each
# other in circles, so callers link them in one group.
layer_libs=(-lpng -ljpeg -lz -lEGL -lOpenGL -lX11 -lXtst -lpulse-simple -lpulse -lsndfile -lpthread -ldl)
for lib in glslang SPIRV HLSL glslang-default-resource-limits MachineIndependent OGLCompiler GenericCodeGen \
           OSDependent SPIRV-Tools-opt SPIRV-Tools SPIRV-Tools-link spirv-cross-glsl spirv-cross-core; do
  if [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.a" ] || [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.so" ]; then
    layer_libs+=("-l$lib")
  fi
done

# The engine's libraries from the top one down, and the system libraries each adds to the
# ones below it (as CMakeLists.txt links them).
engine_libraries=(nature d3dapp d3dapp_shared sound scene effects graphics utils platform)
declare -A engine_system_libs=(
  [sound]="$(pkg-config --libs vorbisfile)"
  [scene]="-lprotobuf"
  [effects]="-lpugixml $(pkg-config --libs luajit)"
  [utils]="-ltinyxml"
)

# build_engine <top> [extra build targets...]: builds the layer and the engine libraries
# up to glimm_<top> with clang and the sanitizers into build/fuzz/engine-sanitize, one
# build all the engine fuzz targets share (GLIMM_SANITIZE keeps the vptr check off where
# the layer meets glslang, built without RTTI). Sets `engine` and `out`; needs `here`.
build_engine() {
  local top=$1
  shift
  out="$here/build/fuzz"
  engine="$out/engine-sanitize"
  cmake -S "$here" -B "$engine" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMM_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="-g -O1 -fsanitize=fuzzer-no-link" \
        -DCMAKE_CXX_FLAGS="-g -O1 -fsanitize=fuzzer-no-link" \
        -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$engine" --target "glimm_$top" "$@" -j "${JOBS:-3}"
}

# link_engine_program <name> <top> [flags...]: links fuzz/<name>.cpp with glimm_<top>, the
# engine libraries below it and their system libraries into build/fuzz/<name>; the flags
# go to the compiler (-fsanitize=fuzzer for a fuzz target). Needs build_engine first.
link_engine_program() {
  local name=$1 top=$2
  shift 2
  local engine_libs=() libs=() linked=false library
  for library in "${engine_libraries[@]}"; do
    [ "$library" = "$top" ] && linked=true
    if $linked; then
      engine_libs+=("$engine/libglimm_$library.a")
      libs+=(${engine_system_libs[$library]:-})
    fi
  done
  mkdir -p "$out"
  clang++ -std=c++20 -fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1 "$@" \
          -I"$here/src" -I"$here/include" -I"$engine/generated/Scene" $(pkg-config --cflags luajit) \
          "$here/fuzz/$name.cpp" -Wl,--start-group "${engine_libs[@]}" "${libs[@]}" "${layer_libs[@]}" \
          -Wl,--end-group -o "$out/$name"
}

# build_engine_fuzzer <name> <top> [extra build targets...]: builds the engine up to
# glimm_<top> and links the fuzz target fuzz/<name>.cpp into build/fuzz/<name>.
build_engine_fuzzer() {
  local name=$1 top=$2
  shift 2
  build_engine "$top" "$@"
  link_engine_program "$name" "$top" -fsanitize=fuzzer
}

# build_scene_fuzzer <name> [extra build targets...]: a fuzz target on the whole engine up
# to the scene.
build_scene_fuzzer() {
  local name=$1
  shift
  build_engine_fuzzer "$name" scene "$@"
}
