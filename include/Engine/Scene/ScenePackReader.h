// Reading a scene pack: one ScenePack::Scene message in the protocol buffers binary
// encoding, without header or trailer.
#pragma once

#include "Engine/Utils/Storage/IStorageFile.h"
#include "Scene.pb.h"

#include <map>
#include <string>

// The largest pack the reader accepts.
inline constexpr int kScenePackByteLimit = 640 * 1024 * 1024;

// Parses the whole file into scene (cleared first). False when the data is truncated or
// malformed, larger than kScenePackByteLimit, or a required field is missing; scene
// then keeps everything read before the fault. Never reads beyond the file's size.
bool ParseScenePack(Storage::IStorageFile* file, ScenePack::Scene* scene);

// A pack's embedded images by name, as texture maps look them up. When two records
// share a name the later one is kept. The records stay owned by their message.
using ScenePackImageTable = std::map<std::string, const ScenePack::TextureImage*>;

ScenePackImageTable MakeScenePackImageTable(const ScenePack::Scene& scene);
