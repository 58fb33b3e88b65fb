#!/usr/bin/env bash
# Builds and runs the indexed pack fuzz target with libFuzzer (Debian clang).
#
#   fuzz/run_pack.sh [seconds]
#
# Default: 60 seconds. The target is built with the sanitizers into
# build/fuzz/IndexedPackFuzz, and seed packs are written by the functions below into
# build/fuzz/corpus/IndexedPackFuzz. A finding stops the run with a non-zero exit and
# leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="$here/build/fuzz"
corpus="$out/corpus/IndexedPackFuzz"
mkdir -p "$corpus"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
clang++ "${flags[@]}" -I"$here/include" -I"$here/src" "$here/fuzz/IndexedPackFuzz.cpp" \
  "$here/src/Utils/Storage/SSSFileStorage.cpp" "$here/src/Utils/Storage/SSSFile.cpp" \
  "$here/src/Utils/Storage/MemorySpanFile.cpp" \
  "$here/src/Utils/Storage/FindPattern.cpp" -o "$out/IndexedPackFuzz"

# Little-endian numbers as raw bytes.
le() { # value, byte count
  local value=$1 i
  for ((i = 0; i < $2; i++)); do
    printf "\\x$(printf %02x $(((value >> (8 * i)) & 255)))"
  done
}

# A pack file from (name, type code, content) triples: the index, then the records
# in entry order. Names, codes and contents are plain ASCII.
pack() { # file, name, code, content, name, code, content, ...
  local file=$1 index_size=2 offset count=0 i
  shift
  local entries=("$@")
  for ((i = 0; i < ${#entries[@]}; i += 3)); do
    index_size=$((index_size + 2 + ${#entries[i]} + 2 + ${#entries[i + 1]} + 8))
    count=$((count + 1))
  done
  offset=$((4 + index_size))
  {
    le "$index_size" 4
    le "$count" 2
    for ((i = 0; i < ${#entries[@]}; i += 3)); do
      le "${#entries[i]}" 2
      printf '%s' "${entries[i]}"
      le "${#entries[i + 1]}" 2
      printf '%s' "${entries[i + 1]}"
      le "$offset" 8
      offset=$((offset + 4 + ${#entries[i + 2]}))
    done
    for ((i = 0; i < ${#entries[@]}; i += 3)); do
      le "${#entries[i + 2]}" 4
      printf '%s' "${entries[i + 2]}"
    done
  } >"$file"
}

pack "$corpus/empty"
pack "$corpus/scene" Tree01 GO "tree geometry" Tree01 M "bark material" Sky Sky "sky dome" \
  Camera01 C "camera" Omni01 L "light" World Env "environment"
pack "$corpus/duplicate" Rock GO first Rock GO second Nothing M ""

echo "== IndexedPackFuzz: ${seconds}s"
(cd "$out" && ./IndexedPackFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=4096 \
     -print_final_stats=1 "$corpus")
