#!/bin/bash
# Builds a libFuzzer target of the stand-in layer with clang and runs it.
#
#   fuzz/run.sh <target> [seconds]
#
# <target> is the name of a fuzz/<target>.cpp; seconds default to 60. The program is built
# into build/fuzz/, the corpus grows in build/fuzz/<target>-corpus/ from the seeds in
# fuzz/seeds/<target>/, and findings land in build/fuzz/<target>-findings/. An input
# that takes more than a second is a finding too (-timeout=1). The exit status is
# libFuzzer's: 0 when the run ends without a finding.
set -euo pipefail

target=${1:?usage: fuzz/run.sh <target> [seconds]}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/fuzz

# The layer sources each target needs.
case $target in
  AssemblerFuzz) sources=("$root"/src/Platform/Shaders/ShaderAssembler*.cpp) ;;
  TranslatorFuzz) sources=("$root"/src/Platform/Shaders/ShaderAssembler*.cpp
                           "$root"/src/Platform/Shaders/ShaderTranslator*.cpp) ;;
  MmioFuzz) sources=("$root"/src/Platform/Sound/Mmio.cpp "$root"/src/Platform/Files/CrtFiles.cpp
                     "$root"/src/Platform/Files/FileOperations.cpp "$root"/src/Platform/Files/Paths.cpp) ;;
  SoundReadFuzz) sources=("$root"/src/Sound/WaveSoundRead.cpp "$root"/src/Sound/OggSoundRead.cpp
                          "$root"/src/Platform/Sound/Mmio.cpp "$root"/src/Platform/Files/CrtFiles.cpp
                          "$root"/src/Platform/Files/FileOperations.cpp "$root"/src/Platform/Files/Paths.cpp
                          -lvorbisfile -lvorbis -logg) ;;
  PlaylistFuzz) sources=("$root"/src/Sound/Playlist.cpp "$root"/src/Platform/Files/CrtFiles.cpp
                         "$root"/src/Platform/Files/FileOperations.cpp "$root"/src/Platform/Files/Paths.cpp
                         "$root"/src/Platform/Files/FileSystem.cpp "$root"/src/Platform/Win32/LastError.cpp) ;;
  ScreensaverCommandLineFuzz) sources=(-I"$root" "$root"/settings/ScreensaverCommandLine.cpp) ;;
  *) echo "unknown fuzz target '$target'" >&2; exit 2 ;;
esac

mkdir -p "$out/$target-corpus" "$out/$target-findings"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" -I"$root/include" "$root/fuzz/$target.cpp" "${sources[@]}" -o "$out/$target"

seeds=()
[ -d "$root/fuzz/seeds/$target" ] && seeds+=("$root/fuzz/seeds/$target")
max_len=4096
if [ "$target" = SoundReadFuzz ]; then
  # The test sounds a build's generator wrote, when there is one.
  for generated in "$root"/build/*/generated/sounds; do
    [ -d "$generated" ] && seeds+=("$generated") && break
  done
  max_len=16384
fi
dict=()
[ -f "$root/fuzz/$target.dict" ] && dict+=("-dict=$root/fuzz/$target.dict")
# The translator's assembly texts use the assembler's words.
[ "$target" = TranslatorFuzz ] && dict+=("-dict=$root/fuzz/AssemblerFuzz.dict")

"$out/$target" "${dict[@]}" -max_total_time="$seconds" -max_len="$max_len" -timeout=1 -report_slow_units=1 \
  -artifact_prefix="$out/$target-findings/" "$out/$target-corpus" "${seeds[@]}"
