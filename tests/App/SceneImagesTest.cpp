// The scene's generated images as the renderer reads them: the sky cube and the water's
// wave normals load with their formats and full mip chains, the textures the packs embed
// reach their materials.
#include "BuiltInSceneFixture.h"

#include "Engine/Effects/Material.h"
#include "Platform/D3DX9Tex.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Reads a file from the generated/scene folder beside the build folder. A file that cannot be
// opened gives an empty string rather than an error, so a caller has to notice that itself. Binary
// mode keeps the bytes unchanged.
std::string GeneratedFile(const std::string& name)
{
    std::ifstream file(TestSupport::BuildFolder() / ".." / "generated" / "scene" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

using SceneImagesTest = AppTest::BuiltInSceneFixture;

TEST_F(SceneImagesTest, SkyCubeIsBlockCompressedWithAFullMipChain)
{
    const std::string bytes = GeneratedFile("Environment.dds");
    ASSERT_FALSE(bytes.empty());
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), &cube), D3D_OK);
    // The sizes 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(cube->GetLevelCount(), 7u) << "64 down to 1";
    D3DSURFACE_DESC desc{};
    cube->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(desc.Width, 64u);
    // The creating call hands its reference to the test, which must give it back before the device
    // goes.
    cube->Release();
}

TEST_F(SceneImagesTest, WaveNormalsLoadAsTextures)
{
    for (const char* name : {"Bump1.dds", "Bump2.dds", "Bump3.dds"}) {
        const std::string bytes = GeneratedFile(name);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), &texture),
                  D3D_OK)
            << name;
        texture->Release();
    }
}

TEST_F(SceneImagesTest, PackTexturesReachTheirMaterials)
{
    // A material that is not found ends the test at its name, before the textures are counted.
    for (const char* name : {"Water", "Glimm_Body", "Glimm_Hair", "Butterfly01"}) {
        const std::shared_ptr<Material> material = scene->GetMaterial(name);
        ASSERT_NE(material, nullptr) << name;
    }
    // 1 + 1 + 1 + 1 + 3 = 7, as a lower bound, so further textures in the packs do not break the
    // test.
    EXPECT_GE(scene->GetTextureCount(), 7u) << "water, body, alpha, hair and three moths";
}

// Needs no device, hence a plain TEST. Only the folder's direct entries are added up, and a
// missing folder throws, which fails the test instead of passing with a total of 0.
TEST(GeneratedSceneContent, StaysUnderItsSizeCap)
{
    std::uintmax_t total = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(TestSupport::BuildFolder() / ".." / "generated" / "scene"))
        total += entry.file_size();
    // The cap is 64 MiB, 67108864 bytes, and the total must stay below it.
    EXPECT_LT(total, 64u * 1024u * 1024u);
}

} // namespace
