# Sourced by the fuzz run scripts that link the project's libraries.
#
# layer_libs: the system libraries the layer's library (libglimm_platform.a) needs, as
# CMakeLists.txt links them. glslang's and SPIRV-Cross's static libraries refer to each
# other in circles, so callers link them in one group.
layer_libs=(-lpng -ljpeg -lz -lEGL -lOpenGL -lX11 -lpulse-simple -lpulse -lsndfile -lpthread -ldl)
for lib in glslang SPIRV HLSL glslang-default-resource-limits MachineIndependent OGLCompiler GenericCodeGen \
           OSDependent SPIRV-Tools-opt SPIRV-Tools SPIRV-Tools-link spirv-cross-glsl spirv-cross-core; do
  if [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.a" ] || [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.so" ]; then
    layer_libs+=("-l$lib")
  fi
done

# build_scene_fuzzer <name> [extra build targets...]: builds the layer and the engine
# libraries up to the scene with clang and the sanitizers into build/fuzz/engine-sanitize
# (shared by the scene fuzz targets; the vptr check stays off where the layer meets
# glslang, built without RTTI) and links fuzz/<name>.cpp into build/fuzz/<name>.
# Sets `engine` and `out`; needs `here`.
build_scene_fuzzer() {
  local name=$1
  shift
  out="$here/build/fuzz"
  engine="$out/engine-sanitize"
  local flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1"
  cmake -S "$here" -B "$engine" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMM_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="-g -O1 -fsanitize=fuzzer-no-link" \
        -DCMAKE_CXX_FLAGS="-g -O1 -fsanitize=fuzzer-no-link" \
        -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$engine" --target glimm_scene "$@" -j "${JOBS:-3}"
  local engine_libs=()
  for library in scene effects graphics utils platform; do
    engine_libs+=("$engine/libglimm_$library.a")
  done
  local libs=(-ltinyxml -lpugixml -lprotobuf $(pkg-config --libs luajit) "${layer_libs[@]}")
  mkdir -p "$out"
  clang++ -std=c++20 $flags -fsanitize=fuzzer -I"$here/src" -I"$here/include" -I"$engine/generated/Scene" \
          $(pkg-config --cflags luajit) \
          "$here/fuzz/$name.cpp" -Wl,--start-group "${engine_libs[@]}" "${libs[@]}" -Wl,--end-group \
          -o "$out/$name"
}
