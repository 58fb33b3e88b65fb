#include "Engine/Graphics/DXUtil.h"

#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Platform/Codecs/ImageCodecs.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestSandbox.h"

using namespace GraphicsTest;

namespace {

std::string ToString(const std::vector<BYTE>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A folder of image files put in front of the main storage.
class DXUtilTexturesTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        const std::vector<BYTE> pixels(16 * 8 * 4, 0x80);
        TestSupport::WriteFile(dir / "Picture.bmp",
                               ToString(Platform::EncodeBmp(pixels.data(), 16 * 4, 16, 8, true)));
        TestSupport::WriteFile(dir / "Broken.bmp", "not an image");
        disk.SetRoot(dir.Path().string().c_str());
        Storage::GetMainStorage()->AddStorage(&disk, true);
    }
    void TearDown() override
    {
        Storage::GetMainStorage()->RemoveStorage(&disk);
        DeviceLayerTest::TearDown();
    }

    void WriteEnvironmentCube()
    {
        Platform::DecodedImage cube;
        cube.kind = Platform::ImageFileKind::Dds;
        cube.format = cube.fileFormat = D3DFMT_A8R8G8B8;
        cube.width = cube.height = 4;
        cube.isCube = true;
        for (int face = 0; face < 6; ++face)
            cube.surfaces.push_back({4, 4, std::vector<BYTE>(4 * 4 * 4, static_cast<BYTE>(face * 40))});
        TestSupport::WriteFile(dir / "Environment.dds", ToString(Platform::EncodeDds(cube)));
    }

    TestSupport::TempDir dir;
    Storage::CDiskStorage disk;
};

TEST_F(DXUtilTexturesTest, LoadTextureReadsTheStorageAndCountsTheTexture)
{
    IDirect3DTexture9* texture = DXUtil::LoadTexture("Picture.bmp");
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(manager->GetLoadedTextureMemory(), CDeviceManager::GetTextureMemorySize(texture));
    EXPECT_EQ(manager->GetTotalMemory(), manager->GetLoadedTextureMemory());
    texture->Release();
}

TEST_F(DXUtilTexturesTest, LoadTextureExScalesTo512By256)
{
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = DXUtil::LoadTextureEx("Picture.bmp", &info);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(info.Width, 16u);
    EXPECT_EQ(info.Height, 8u);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    texture->Release();
}

TEST_F(DXUtilTexturesTest, EnvironmentCubeComesFromItsFixedName)
{
    EXPECT_EQ(DXUtil::LoadEnvironmentCubeTexture(), nullptr);
    WriteEnvironmentCube();
    IDirect3DCubeTexture9* cube = DXUtil::LoadEnvironmentCubeTexture();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(manager->GetLoadedTextureMemory(), CDeviceManager::GetCubeTextureMemorySize(cube));
    EXPECT_GT(manager->GetLoadedTextureMemory(), 0u);
    cube->Release();
}

TEST_F(DXUtilTexturesTest, MissingOrBrokenFilesGiveNullAndCountNothing)
{
    D3DXIMAGE_INFO info{};
    for (const char* name : {"Missing.bmp", "Broken.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DXUtil::LoadTexture(name), nullptr);
        EXPECT_EQ(DXUtil::LoadTextureEx(name, &info), nullptr);
    }
    EXPECT_EQ(manager->GetTotalMemory(), 0u);
    EXPECT_EQ(NewLogText(), "");
}

} // namespace
