#!/usr/bin/env bash
# Builds and runs the surface cache file fuzz target (SurfaceNetFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_surfacenet.sh [seconds]
#
# Default: 60 seconds. Built like the other engine targets (fuzz/engine_fuzz.sh), up to the
# nature library; the corpus grows in build/fuzz/corpus/SurfaceNetFuzz from the seeds in
# fuzz/seeds/SurfaceNetFuzz (a saved 4 x 4 net with a node missing, followed by three
# height queries). A finding stops the run with a non-zero exit and leaves crash-* files in
# build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_engine_fuzzer SurfaceNetFuzz nature

corpus="$out/corpus/SurfaceNetFuzz"
mkdir -p "$corpus"

echo "== SurfaceNetFuzz: ${seconds}s"
(cd "$out" && ./SurfaceNetFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=8192 \
     -print_final_stats=1 "$corpus" "$here/fuzz/seeds/SurfaceNetFuzz")
