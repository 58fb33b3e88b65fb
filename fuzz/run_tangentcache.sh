#!/usr/bin/env bash
# Builds and runs the tangent cache fuzz target (TangentCacheFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_tangentcache.sh [seconds]
#
# Default: 60 seconds. Built like the other scene targets (fuzz/engine_fuzz.sh); the corpus
# grows in build/fuzz/corpus/TangentCacheFuzz from the seeds in fuzz/seeds/TangentCacheFuzz (a valid
# cache of the cube, and the same mend file alone). A finding stops the run with a non-zero exit
# and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_scene_fuzzer TangentCacheFuzz

corpus="$out/corpus/TangentCacheFuzz"
mkdir -p "$corpus"

echo "== TangentCacheFuzz: ${seconds}s"
(cd "$out" && ./TangentCacheFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=8192 \
     -print_final_stats=1 "$corpus" "$here/fuzz/seeds/TangentCacheFuzz")
