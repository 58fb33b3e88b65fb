// The grass fixture scenes (tests/data/nature/grass.json and grass_bad.json, built into
// <build>/generated/nature/) on a reference device, with a folder of the main storage
// for surface cache files, and readers of an area's generated geometry.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/GrassArea.h"
#include "Nature/GrassController.h"
#include "Utils/TuningTestSupport.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace GrassTest {

// Both fields span 80 x 80 from (-30, -20); the second is moved 200 along x.
inline constexpr float kFieldOriginX = -30.0f;
inline constexpr float kFieldOriginY = -20.0f;
inline constexpr float kFieldSize = 80.0f;
inline constexpr int kSampleVertices = 60;
inline constexpr int kSampleFaces = 30;
inline constexpr int kSampleCount = 7;

inline std::filesystem::path Pack(const char* name)
{
    return TestSupport::BuildFolder() / ".." / "generated" / "nature" / (std::string(name) + ".sss");
}

// Caps of a device with the given largest vertex index and no primitive limit to speak of.
inline D3DCAPS9 CapsWithMaxIndex(DWORD maxVertexIndex)
{
    D3DCAPS9 caps{};
    caps.MaxVertexIndex = maxVertexIndex;
    caps.MaxPrimitiveCount = 0xFFFFFF;
    return caps;
}

class GrassSceneTest : public GraphicsTest::DeviceLayerTest {
protected:
    virtual const char* PackName() const { return "grass"; }

    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        cacheStorage.SetRoot(cacheFolder.Path().string().c_str());
        Storage::GetMainStorage()->AddStorage(&cacheStorage, true);
        Storage::GetMainStorage()->AddStorage(&packs, false);
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        scene->Load(Pack(PackName()).string(), nullptr);
        ASSERT_NE(Object("Grass_Surface01"), nullptr) << "fixture pack " << Pack(PackName());
    }
    void TearDown() override
    {
        scene.reset();
        EffectManager::DestroyInstance();
        Storage::GetMainStorage()->RemoveStorage(&packs);
        Storage::GetMainStorage()->RemoveStorage(&cacheStorage);
        DeviceLayerTest::TearDown();
    }

    GeomObject* Object(const std::string& name) const { return scene->GetGeomObject(name); }

    // A record as the controller fills it, on the named map.
    GrassAreaParams Params(const char* sample, const char* map, int cells = 30, float perCell = 4.0f) const
    {
        return GrassAreaParams(Object(sample), Object("Grass_Surface01"), map, cells, cells, perCell, 5, 5, 0,
                               1.0f, 0.0f);
    }

    TestSupport::TempDir cacheFolder;
    Storage::CDiskStorage cacheStorage;
    Storage::CDiskStorage packs;
    std::unique_ptr<Scene> scene;
};

// The blade vertex layout.
struct BladeVertex {
    float x, y, z, u, v, scale;
};

inline std::vector<BladeVertex> Vertices(const GrassArea& area)
{
    std::vector<BladeVertex> vertices(static_cast<size_t>(area.GetTotalVertices()));
    std::memcpy(vertices.data(), area.GetVertexRange()->GetData(false),
                vertices.size() * sizeof(BladeVertex));
    return vertices;
}

inline std::vector<uint32_t> Indices(const GrassArea& area)
{
    const size_t count = static_cast<size_t>(area.GetTotalIndexBytes() / area.GetIndexSize());
    const BYTE* data = area.GetIndexRange()->GetData(false);
    std::vector<uint32_t> indices(count);
    for (size_t i = 0; i < count; ++i) {
        if (area.GetIndexSize() == 2) {
            uint16_t index = 0;
            std::memcpy(&index, data + i * 2, 2);
            indices[i] = index;
        } else {
            std::memcpy(&indices[i], data + i * 4, 4);
        }
    }
    return indices;
}

// The middle of each blade group in x and y: the fixture's first sample is symmetric
// about its origin, so that is where the group was planted.
inline std::vector<D3DXVECTOR3> GroupCentres(const GrassArea& area)
{
    const std::vector<BladeVertex> vertices = Vertices(area);
    const auto perGroup = static_cast<size_t>(area.GetVerticesPerBladeGroup());
    std::vector<D3DXVECTOR3> centres;
    for (size_t start = 0; start < vertices.size(); start += perGroup) {
        D3DXVECTOR3 sum(0, 0, 0);
        for (size_t i = start; i < start + perGroup; ++i)
            sum += D3DXVECTOR3(vertices[i].x, vertices[i].y, 0.0f);
        centres.push_back(sum / static_cast<float>(perGroup));
    }
    return centres;
}

} // namespace GrassTest
