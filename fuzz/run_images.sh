#!/usr/bin/env bash
# Builds and runs the image fuzz targets with libFuzzer (Debian clang).
#
#   fuzz/run_images.sh [seconds-per-target] [target...]
#
# Targets: DdsFuzz (the DDS reader), ImageFuzz (the image entry point).
# Default: 60 seconds each, both targets. The layer is built with clang and the
# sanitizers into build/fuzz; seed corpora are generated into build/fuzz/corpus.
# A finding stops the run with a non-zero exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(DdsFuzz ImageFuzz)

out="$here/build/fuzz"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1"
cmake -S "$here" -B "$out/layer" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$flags -fsanitize=fuzzer-no-link" \
      -DCMAKE_CXX_FLAGS="$flags -fsanitize=fuzzer-no-link" \
      -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/layer" --target glimm_platform -j "${JOBS:-3}"

libs=(-lpng -ljpeg -lpthread -ldl)
for lib in glslang SPIRV HLSL glslang-default-resource-limits MachineIndependent GenericCodeGen OSDependent \
           SPIRV-Tools-opt SPIRV-Tools; do
  if [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.a" ] || [ -e "/usr/lib/x86_64-linux-gnu/lib$lib.so" ]; then
    libs+=("-l$lib")
  fi
done

link() { # source, program
  clang++ -std=c++20 $flags ${3:+"$3"} -I"$here/src" "$here/fuzz/$1.cpp" \
          "$out/layer/libglimm_platform.a" "${libs[@]}" -o "$out/$2"
}
link ImageSeeds ImageSeeds ""

for target in "${targets[@]}"; do
  link "$target" "$target" -fsanitize=fuzzer
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  "$out/ImageSeeds" "$corpus"
  # The image fixtures of the tests are seeds too: files as other writers store them.
  [ "$target" = ImageFuzz ] && cp "$here"/tests/data/images/*.{png,bmp,jpg,dds} "$corpus"/
  echo "== $target: ${seconds}s"
  (cd "$out" && "./$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=262144 \
       -print_final_stats=1 "$corpus")
done
