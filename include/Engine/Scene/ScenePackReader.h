// Reading a scene pack: one ScenePack::Scene message in the protocol buffers binary
// encoding, without header or trailer.
#pragma once

#include "Engine/Utils/Storage/IStorageFile.h"
#include "Scene.pb.h"

#include <google/protobuf/arena.h>

#include <map>
#include <memory>
#include <string>

// The largest pack the reader accepts.
inline constexpr int kScenePackByteLimit = 640 * 1024 * 1024;

// Parses the whole file into scene (cleared first). False when the data is truncated or
// malformed, larger than kScenePackByteLimit, or a required field is missing; scene
// then keeps everything read before the fault. Never reads beyond the file's size.
bool ParseScenePack(Storage::IStorageFile* file, ScenePack::Scene* scene);

// A message to parse a pack into, which lives with all its records in an arena of its
// own: a pack of many small records (every object's matrix frames) costs a few large
// blocks instead of several allocations per record, and goes in one release.
class ParsedScenePack {
public:
    ParsedScenePack();
    ParsedScenePack(ParsedScenePack&&) noexcept = default;
    ParsedScenePack& operator=(ParsedScenePack&&) noexcept = default;

    ScenePack::Scene& Message() { return *m_pMessage; }
    const ScenePack::Scene& Message() const { return *m_pMessage; }

private:
    std::unique_ptr<google::protobuf::Arena> m_pArena;
    ScenePack::Scene* m_pMessage; // owned by the arena
};

// A pack's embedded images by name, as texture maps look them up. When two records
// share a name the later one is kept. The records stay owned by their message.
using ScenePackImageTable = std::map<std::string, const ScenePack::TextureImage*>;

ScenePackImageTable MakeScenePackImageTable(const ScenePack::Scene& scene);
