#!/usr/bin/env bash
# Builds and runs the image fuzz targets with libFuzzer (Debian clang).
#
#   fuzz/run_images.sh [seconds-per-target] [target...]
#
# Targets: DdsFuzz (the DDS reader), ImageFuzz (the image entry point).
# Default: 60 seconds each, both targets. Built like the scene targets
# (fuzz/engine_fuzz.sh), with the layer's library alone; seed corpora are generated into
# build/fuzz/corpus. A finding stops the run with a non-zero exit and leaves crash-* files
# in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(DdsFuzz ImageFuzz)

source "$here/fuzz/engine_fuzz.sh"
build_engine platform
link_engine_program ImageSeeds platform

for target in "${targets[@]}"; do
  link_engine_program "$target" platform -fsanitize=fuzzer
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  "$out/ImageSeeds" "$corpus"
  # The image fixtures of the tests are seeds too: files as other writers store them.
  [ "$target" = ImageFuzz ] && cp "$here"/tests/data/images/*.{png,bmp,jpg,dds} "$corpus"/
  echo "== $target: ${seconds}s"
  (cd "$out" && "./$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=262144 \
       -print_final_stats=1 "$corpus")
done
