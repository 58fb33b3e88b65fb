#!/usr/bin/env bash
# Builds and runs the font-parser fuzz target (FontFuzz) with libFuzzer (Debian clang).
#
#   fuzz/run_fonts.sh [seconds]
#
# Default: 60 seconds. Built like the scene targets (fuzz/engine_fuzz.sh), with the engine
# up to the graphics library; the corpus grows in build/fuzz/corpus/FontFuzz from a small
# generated "fnt0" seed and a font description. A finding stops the run with a non-zero
# exit and leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
source "$here/fuzz/engine_fuzz.sh"
build_engine_fuzzer FontFuzz graphics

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
