// The surface-net fixture scene (tests/data/nature/terrain.json, built into
// <build>/generated/nature/terrain.sss) on a reference device, with a folder of the
// main storage for cache files, and the height function the fixture's field follows.
#pragma once

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace SurfaceNetTest {

// Grass_Surface01: 9 x 9 vertices, 10 apart, from (-30, -20).
inline constexpr float kFieldOriginX = -30.0f;
inline constexpr float kFieldOriginY = -20.0f;
inline constexpr float kFieldSize = 80.0f;
inline constexpr float kFieldStep = 10.0f;
inline constexpr int kFieldVertices = 9;

inline float FieldHeight(float x, float y)
{
    return 12.0f + (x + 2.0f * y) / 8.0f + x * y / 400.0f;
}

inline std::filesystem::path TerrainPack()
{
    return TestSupport::BuildFolder() / ".." / "generated" / "nature" / "terrain.sss";
}

// Loads the fixture scene into `scene` (packs are opened by their full paths through
// `packs`); the main storage also reads cache files from `cacheFolder`.
class TerrainScene {
public:
    explicit TerrainScene(IDirect3DDevice9* device)
    {
        cacheStorage.SetRoot(cacheFolder.Path().string().c_str());
        Storage::GetMainStorage()->AddStorage(&packs, true);
        Storage::GetMainStorage()->AddStorage(&cacheStorage, true);
        scene = std::make_unique<Scene>(device);
        scene->Load(TerrainPack().string(), nullptr);
    }
    ~TerrainScene()
    {
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&cacheStorage);
        Storage::GetMainStorage()->RemoveStorage(&packs);
    }
    TerrainScene(const TerrainScene&) = delete;
    TerrainScene& operator=(const TerrainScene&) = delete;

    GeomObject* Object(const std::string& name) const { return scene->GetGeomObject(name); }

    TestSupport::TempDir cacheFolder;
    Storage::CDiskStorage packs;
    Storage::CDiskStorage cacheStorage;
    std::unique_ptr<Scene> scene;
};

class TerrainTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        terrain = std::make_unique<TerrainScene>(device);
        ASSERT_NE(Ground(), nullptr) << "fixture pack " << TerrainPack();
    }
    void TearDown() override
    {
        terrain.reset();
        DeviceLayerTest::TearDown();
    }

    GeomObject* Ground() const { return terrain->Object("Grass_Surface01"); }
    // A file of the cache folder, by its name in the main storage.
    std::string CachePath(const std::string& name) const { return terrain->cacheFolder / name; }

    std::unique_ptr<TerrainScene> terrain;
};

// Little-endian 32-bit fields, as the cache file stores them.
class LittleEndianBytes {
public:
    LittleEndianBytes& Word(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        return *this;
    }
    LittleEndianBytes& Int(int32_t value) { return Word(static_cast<uint32_t>(value)); }
    LittleEndianBytes& Float(float value)
    {
        uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return Word(word);
    }

    std::string bytes;
};

inline uint32_t WordAt(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(offset + i));
    return value;
}

inline float FloatAt(const std::string& bytes, size_t offset)
{
    const uint32_t word = WordAt(bytes, offset);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

} // namespace SurfaceNetTest
