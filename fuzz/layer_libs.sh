# Sourced by the fuzz run scripts that link the layer's library (libglimm_platform.a):
# the system libraries it needs, as CMakeLists.txt links them. glslang's and SPIRV-Cross's
# static libraries refer to each other in circles, so callers link them in one group.
layer_libs=(-lpng -ljpeg -lz -lEGL -lOpenGL -lX11 -lpulse-simple -lpulse -lsndfile -lpthread -ldl)
for lib in glslang SPIRV HLSL glslang-default-resource-limits MachineIndependent OGLCompiler GenericCodeGen \
           OSDependent SPIRV-Tools-opt SPIRV-Tools SPIRV-Tools-link spirv-cross-glsl spirv-cross-core; do
  if [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.a" ] || [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.so" ]; then
    layer_libs+=("-l$lib")
  fi
done
