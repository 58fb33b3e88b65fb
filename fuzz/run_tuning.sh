#!/usr/bin/env bash
# Builds and runs the tuning text fuzz target (TuningFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_tuning.sh [seconds]
#
# Default: 60 seconds. Built like the scene targets (fuzz/engine_fuzz.sh), with the engine
# up to the foundation library; the corpus grows in build/fuzz/corpus/TuningFuzz from the
# built-in defaults and a few lines of every kind. A finding stops the run with a non-zero
# exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_engine_fuzzer TuningFuzz utils

corpus="$out/corpus/TuningFuzz"
mkdir -p "$corpus"
cp "$here/resources/tuning/defaults.txt" "$corpus/seed-defaults.txt"
printf 'A.B[] 1;2;3 0.1 <0, 10> (int) {One = 1} {Two = 2}\r\n#A.C inf 0.05 <, 5> (-3)\r\n%%A \r\n%%A.B[] \r\n(A.B) \r\n; comment\r\nA.D NaN\r\nA.E 1\r\n' \
  > "$corpus/seed-kinds.txt"

echo "== TuningFuzz: ${seconds}s"
(cd "$out" && ./TuningFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
     -print_final_stats=1 "$corpus")
