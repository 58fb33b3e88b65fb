#!/usr/bin/env bash
# Builds and runs the units' net search fuzz target (NetSearchFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_netsearch.sh [seconds]
#
# Default: 60 seconds. Built like the other engine targets (fuzz/engine_fuzz.sh), up to the
# nature library; the corpus grows in build/fuzz/corpus/NetSearchFuzz from the surface-net
# target's seeds (fuzz/seeds/SurfaceNetFuzz: a saved 4 x 4 net with a node missing, followed
# by three queries), which this target reads the same way. A finding stops the run with a
# non-zero exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_engine_fuzzer NetSearchFuzz nature

corpus="$out/corpus/NetSearchFuzz"
mkdir -p "$corpus"

echo "== NetSearchFuzz: ${seconds}s"
(cd "$out" && ./NetSearchFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=8192 \
     -print_final_stats=1 "$corpus" "$here/fuzz/seeds/SurfaceNetFuzz")
