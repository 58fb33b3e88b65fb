#!/usr/bin/env bash
# Builds and runs the scene-pack reader fuzz target with libFuzzer (Debian clang).
#
#   fuzz/run_scenepack.sh [seconds]
#
# Default: 60 seconds. The schema's message classes are generated with protoc into
# build/fuzz/scenepack-gen, the target is built with the sanitizers into
# build/fuzz/ScenePackFuzz, and seed packs are encoded from the text below into
# build/fuzz/corpus/ScenePackFuzz. A finding stops the run with a non-zero exit and
# leaves crash-* files in build/fuzz.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="$here/build/fuzz"
gen="$out/scenepack-gen"
corpus="$out/corpus/ScenePackFuzz"
mkdir -p "$gen" "$corpus"

protoc --proto_path="$here/src/Scene" --cpp_out="$gen" "$here/src/Scene/Scene.proto"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
clang++ "${flags[@]}" -I"$here/include" -I"$here/src" -I"$gen" \
  "$here/fuzz/ScenePackFuzz.cpp" "$here/src/Scene/ScenePackReader.cpp" "$here/src/Scene/ScenePackStream.cpp" \
  "$gen/Scene.pb.cc" -lprotobuf -lpthread -o "$out/ScenePackFuzz"

encode() { # name, text-format scene
  protoc --proto_path="$here/src/Scene" --encode=ScenePack.Scene Scene.proto <<<"$2" >"$corpus/$1"
}
encode empty ''
encode material 'material { name: "Bark" diffuse { r: 1 g: 0.5 b: 0.25 a: 1 } ambient { r: 0 g: 0 b: 0 a: 1 }
  specular { r: 0 g: 0 b: 0 a: 1 } emissive { r: 0 g: 0 b: 0 a: 1 } power: 8 twoSided: true alphaRef: 128
  textureMap { typeName: "Diffuse" addressModes: 40 texCoordChannel: 1 width: 256 height: 256 texture: "bark.dds" } }
  textureImage { name: "bark.dds" data: "DDS \174\000\000\000" }'
encode nodes 'geomObject { object { name: "Tree" parentName: "Root" animTimeStart: 0 animTimeEnd: 33
  matrixFrame { time: 0 matrix { values: [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1] } } metadata: "{}" }
  meshFrame { time: 0 mesh { materialName: "Bark" vertexFormat: 274 numVertices: 1 vertices: "0123456789abcdef01234567"
  numIndices: 3 indices: "\000\000\000\000\000\000" bone { name: "Bone01" index: 3 } } } }
  light { object { name: "Omni01" } type: SPOT diffuse { r: 1 g: 1 b: 1 a: 1 } specular { r: 1 g: 1 b: 1 a: 1 }
  ambient { r: 0 g: 0 b: 0 a: 1 } range: 100 falloff: 1 attenConst: 1 attenLinear: 0 attenQuad: 0 theta: 0.5 phi: 1
  excludedObject: "Tree" }
  camera { object { name: "Camera01" } projectionMatrix { values: [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0] } }
  environment { ambient { r: 0.5 g: 0.5 b: 0.5 a: 0 } ambientExcludedObject: "Tree" } metadata: "{\"a\": 1}"'

echo "== ScenePackFuzz: ${seconds}s"
(cd "$out" && ./ScenePackFuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
     -print_final_stats=1 "$corpus")
