// The built-in scene is a finished clearing, not test geometry: the ground mixes its two
// layers by slope under a baked light map, the trees, stumps and ground carry real detail,
// the grass surface's cache file matches the net the grass would build itself, and the
// density maps keep the pond and the doorways bare.
#include "BuiltInSceneFixture.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Nature/SurfaceNet.h"
#include "Platform/D3DX9Tex.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using SceneContentTest = AppTest::BuiltInSceneFixture;

std::string Numbered(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::filesystem::path GeneratedFolder()
{
    return TestSupport::BuildFolder() / ".." / "generated" / "scene";
}

std::string GeneratedFile(const std::string& name)
{
    std::ifstream file(GeneratedFolder() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The top level of an image file as 32-bit pixels (A8R8G8B8), read by the device layer's loader.
struct Pixels {
    UINT width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(double u, double v) const
    {
        const UINT x = std::min(UINT(std::max(u, 0.0) * width), width - 1);
        const UINT y = std::min(UINT(std::max(v, 0.0) * height), height - 1);
        return argb[size_t(y) * width + x];
    }
};

Pixels ReadPixels(IDirect3DDevice9* device, const std::string& bytes)
{
    Pixels pixels;
    IDirect3DTexture9* texture = nullptr;
    if (D3DXCreateTextureFromFileInMemoryEx(
            device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
            D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture) != D3D_OK)
        return pixels;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked{};
    if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        pixels.width = desc.Width;
        pixels.height = desc.Height;
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                                size_t(y) * size_t(locked.Pitch));
            pixels.argb.insert(pixels.argb.end(), row, row + desc.Width);
        }
        texture->UnlockRect(0);
    }
    texture->Release();
    return pixels;
}

D3DXVECTOR3 WorldPosition(GeomObject* object)
{
    const D3DXMATRIX& world = object->GetWorldMatrix();
    return {world._41, world._42, world._43};
}

TEST_F(SceneContentTest, TheGroundMixesItsTwoLayersBySlopeWithoutAFailedSearch)
{
    for (const char* name : {"Landscape", "Bank"}) {
        const std::shared_ptr<Material> material = scene->GetMaterial(name);
        ASSERT_NE(material, nullptr) << name;
        EXPECT_NE(material->GetTechnique(), nullptr) << name;
        EXPECT_EQ(material->GetEffect().GetName(), "MatDiffMix_TwoDiffuseLightNormalZMask") << name;
    }
    const std::string log = NewLogText();
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
}

TEST_F(SceneContentTest, TheClearingHasRealDetail)
{
    GeomObject* landscape = scene->GetGeomObject("Landscape01");
    ASSERT_NE(landscape, nullptr);
    const Mesh& ground = *landscape->GetMesh(0);
    float low = FLT_MAX, high = -FLT_MAX;
    for (size_t v = 0; v < ground.GetVertexCount(); ++v) {
        float z = 0;
        std::memcpy(&z, ground.GetVertexData().data() + v * ground.GetVertexSize() + 2 * sizeof(float),
                    sizeof z);
        low = std::min(low, z);
        high = std::max(high, z);
    }
    EXPECT_GE(high - low, 20.0f) << "hills, not a plain";

    for (const char* name : {"Trees01", "Trees02", "Wood01"}) {
        GeomObject* object = scene->GetGeomObject(name);
        ASSERT_NE(object, nullptr) << name;
        uint32_t triangles = 0;
        for (int m = 0; m < object->GetMeshCount(); ++m)
            triangles += object->GetMesh(m)->GetIndexCount() / 3;
        EXPECT_GT(triangles, 2000u) << name;
    }

    GeomObject* mist = scene->GetGeomObject("Wyldra01");
    ASSERT_NE(mist, nullptr) << "the mist veil over the pond";
    ASSERT_EQ(mist->GetMeshCount(), 1);
    EXPECT_TRUE(mist->GetMesh(0)->IsTransparent());
}

// Every picture of the clearing shows more than a few flat colours (the characters' and
// the moths' pictures are not the clearing's).
TEST_F(SceneContentTest, TheClearingsTexturesAreNotFlat)
{
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GeneratedFolder())) {
        const std::string name = entry.path().filename().string();
        // The sky cube is read as a cube (its own test); the rest as flat pictures.
        if (entry.path().extension() != ".dds" || name == "Environment.dds" || name.starts_with("Glimm_") ||
            name.starts_with("Butterfly"))
            continue;
        const Pixels pixels = ReadPixels(device, GeneratedFile(name));
        ASSERT_FALSE(pixels.argb.empty()) << name;
        std::set<uint32_t> colours;
        colours.insert(pixels.argb.begin(), pixels.argb.end());
        EXPECT_GT(colours.size(), 256u) << name;
        ++checked;
    }
    EXPECT_GE(checked, 15);
}

class GrassSurfaceTest : public SceneContentTest {
protected:
    void SetUp() override
    {
        SceneContentTest::SetUp();
        scene->GetRoot()->UpdateHierarchy();
        surface = scene->GetGeomObject("Grass_Surface01");
        ASSERT_NE(surface, nullptr);
    }

    static constexpr int kCells = 30; // the shipped "Subdivisions" of the surface
    GeomObject* surface = nullptr;
};

// The file spares the renderer the rays: it loads for the surface as it is, and its
// heights are those the renderer would find.
TEST_F(GrassSurfaceTest, TheCacheFileHoldsTheNetTheGrassWouldGenerate)
{
    SurfaceNet cached;
    ASSERT_TRUE(cached.Load("Grass_Surface01.bin", surface, kCells, kCells)) << NewLogText();
    SurfaceNet generated;
    ASSERT_TRUE(generated.Generate(surface, kCells, kCells));
    const RegularNet& net = cached.GetNet();
    EXPECT_EQ(net.GetCellsX(), kCells);
    EXPECT_EQ(net.GetCellsY(), kCells);
    EXPECT_NEAR(net.GetOriginX(), generated.GetNet().GetOriginX(), 0.01f);
    EXPECT_NEAR(net.GetSizeY(), generated.GetNet().GetSizeY(), 0.01f);
    EXPECT_EQ(net.GetFlatNodeCount(), (kCells - 1) * (kCells - 1));
    for (int row = 0; row <= kCells; ++row)
        for (int column = 0; column <= kCells; ++column) {
            const RegularNet::Node* node = net.GetNode(row, column);
            if (node == nullptr)
                continue;
            const RegularNet::Node* expected = generated.GetNet().GetNode(row, column);
            ASSERT_NE(expected, nullptr) << row << ", " << column;
            EXPECT_NEAR(node->GetHeight(), expected->GetHeight(), 0.01f) << row << ", " << column;
            EXPECT_NEAR(node->GetPosition().x, expected->GetPosition().x, 0.01f);
        }
}

// A density below a sample's threshold ("MinHeight" of the shipped tuning values) places no
// blade of it: none in the pond, none at a door.
TEST_F(GrassSurfaceTest, DensityMapsKeepThePondAndTheDoorwaysBare)
{
    constexpr int kMinHeights[] = {80, 90, 140, 220, 210, 220, 180};
    SurfaceNet net;
    ASSERT_TRUE(net.Load("Grass_Surface01.bin", surface, kCells, kCells));
    const float originX = net.GetOriginX(), originY = net.GetOriginY();
    const float sizeX = net.GetNet().GetSizeX(), sizeY = net.GetNet().GetSizeY();

    std::vector<D3DXVECTOR3> bare;
    // The pond: the middle of the water, where its bed lies deepest.
    const D3DXVECTOR3 pond = WorldPosition(scene->GetGeomObject("Water01"));
    for (int ring = 0; ring <= 4; ++ring)
        for (int step = 0; step < 16; ++step) {
            const float angle = 2.0f * D3DX_PI * float(step) / 16.0f, radius = 40.0f * float(ring);
            bare.push_back({pond.x + radius * std::cos(angle), pond.y + radius * std::sin(angle), 0});
        }
    // Every door, 10 units round.
    for (int home = 1; home <= 6; ++home) {
        GeomObject* door = scene->GetGeomObject(Numbered("Door%02d", home));
        ASSERT_NE(door, nullptr);
        const D3DXVECTOR3 at = WorldPosition(door);
        for (int step = 0; step < 12; ++step) {
            const float angle = 2.0f * D3DX_PI * float(step) / 12.0f;
            for (float radius : {0.0f, 5.0f, 10.0f})
                bare.push_back({at.x + radius * std::cos(angle), at.y + radius * std::sin(angle), 0});
        }
    }
    for (int sample = 1; sample <= 7; ++sample) {
        const std::string name = Numbered("Grass_Surface01_%02d.jpg", sample);
        const Pixels density = ReadPixels(device, GeneratedFile(name));
        ASSERT_FALSE(density.argb.empty()) << name;
        int grown = 0;
        for (const D3DXVECTOR3& point : bare) {
            const double u = (point.x - originX) / sizeX, v = 1.0 - (point.y - originY) / sizeY;
            const int red = int((density.At(u, v) >> 16) & 0xFF);
            grown += red != 0 && red >= kMinHeights[sample - 1] ? 1 : 0;
        }
        EXPECT_EQ(grown, 0) << name;
        // And the sample grows somewhere.
        int somewhere = 0;
        for (uint32_t pixel : density.argb)
            somewhere += int((pixel >> 16) & 0xFF) >= kMinHeights[sample - 1] ? 1 : 0;
        EXPECT_GT(somewhere, 100) << name;
    }
}

} // namespace
