#!/usr/bin/env bash
# Builds and runs the font-parser fuzz target (FontFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_fonts.sh [seconds]
#
# Default: 60 seconds. The layer and the engine library are built with clang and the
# sanitizers into build/fuzz/engine; the corpus grows in build/fuzz/corpus/FontFuzz from
# a small generated "fnt0" seed. A finding stops the run with a non-zero exit and leaves
# crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="$here/build/fuzz"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1"
cmake -S "$here" -B "$out/engine" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$flags -fsanitize=fuzzer-no-link" \
      -DCMAKE_CXX_FLAGS="$flags -fsanitize=fuzzer-no-link" \
      -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/engine" --target glimm_graphics glimm_utils glimm_platform -j "${JOBS:-3}"

libs=(-ltinyxml -lpng -ljpeg -lpthread -ldl)
[ -f "$here/src/Scene/Scene.proto" ] && libs+=(-lprotobuf)
for lib in glslang SPIRV HLSL glslang-default-resource-limits MachineIndependent GenericCodeGen OSDependent \
           SPIRV-Tools-opt SPIRV-Tools; do
  if [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.a" ] || [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.so" ]; then
    libs+=("-l$lib")
  fi
done

clang++ -std=c++20 $flags -fsanitize=fuzzer -I"$here/src" -I"$here/include" "$here/fuzz/FontFuzz.cpp" \
        "$out/engine/libglimm_graphics.a" "$out/engine/libglimm_utils.a" "$out/engine/libglimm_platform.a" \
        "${libs[@]}" -o "$out/FontFuzz"

# Seed: a font with glyphs "A" and "V", one kerning pair and a 2 x 2 top-left TGA.
corpus="$out/corpus/FontFuzz"
mkdir -p "$corpus"
{
  printf 'fnt00\xcc\xcc\xcc'
  printf '\x10\0\0\0\x40\0\0\0\x20\0\0\0\x22\0\0\0\x02\0\0\0\x01\0\0\0'
  printf 'A\xcc\xcc\xcc\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x12\0\0\0\x10\0\0\0\x14\0\0\0'
  printf 'V\xcc\xcc\xcc\0\0\0\0\0\0\0\0\x14\0\0\0\0\0\0\0\x11\0\0\0\x10\0\0\0\x13\0\0\0'
  printf 'A\0V\0\xfe\xff\xff\xff'
  printf '\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x20\x28'
  printf '\xff\xff\xff\x80\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\x40'
} > "$corpus/seed-av.fnt"
printf 'common lineHeight=40 base=30 scaleW=128 scaleH=64 pages=1\nchar id=65 x=1 y=2 width=3 height=4 xoffset=0 yoffset=7 xadvance=5 page=0\n' \
  > "$corpus/seed-description.txt"

echo "== FontFuzz: ${seconds}s"
(cd "$out" && ./FontFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
     -print_final_stats=1 "$corpus")
