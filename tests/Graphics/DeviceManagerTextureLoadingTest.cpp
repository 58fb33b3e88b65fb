/*
 * Checks that textures loaded through the manager are counted in the loaded-texture counter. The
 * fixture writes a small bitmap with the device, and the tests load it from the file and from
 * memory, with and without explicit size and format. After a load the growth of the counter is
 * compared with the size worked out from the texture itself. Loads that fail must add nothing.
 */
#include "support/GraphicsTestDevice.h"

#include "support/TestSandbox.h"

using namespace GraphicsTest;

namespace {

// Supplies an image file in a temporary folder that belongs to the fixture, so a new folder and
// file are made for each test.
class TextureLoadingTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // A 16 x 8 image file written by the device itself.
        IDirect3DTexture9* source = nullptr;
        ASSERT_EQ(device->CreateTexture(16, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &source, nullptr),
                  D3D_OK);
        // GetSurfaceLevel adds a reference to the surface, so both the surface and its texture are
        // released once the file is written.
        IDirect3DSurface9* surface = nullptr;
        source->GetSurfaceLevel(0, &surface);
        path = dir / "image.bmp";
        ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
        surface->Release();
        source->Release();
    }

    // Checks that exactly the texture's size was counted as loaded, then releases it.
    void ExpectCounted(IDirect3DTexture9* texture, DWORD loadedBefore, const char* what)
    {
        ASSERT_NE(texture, nullptr) << what;
        // The size has to be read before the release, since the texture may be gone afterwards.
        const DWORD size = CDeviceManager::GetTextureMemorySize(texture);
        EXPECT_GT(size, 0u) << what;
        // The counter does not go down on release, so only the growth since loadedBefore belongs
        // to this texture.
        EXPECT_EQ(manager->GetLoadedTextureMemory() - loadedBefore, size) << what;
        texture->Release();
    }

    TestSupport::TempDir dir;
    std::string path;
};

TEST_F(TextureLoadingTest, LoadedTexturesAreCounted)
{
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    DWORD before = manager->GetLoadedTextureMemory();
    ASSERT_EQ(manager->CreateTextureFromFileEx(path.c_str(), &info, &texture), D3D_OK);
    // This call makes a single level, whereas CreateTextureFromFile below builds the chain 16 x 8,
    // 8 x 4, 4 x 2, 2 x 1, 1 x 1.
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(info.Width, 16u);
    EXPECT_EQ(info.Height, 8u);
    ExpectCounted(texture, before, "file, one level");

    before = manager->GetLoadedTextureMemory();
    ASSERT_EQ(manager->CreateTextureFromFile(path.c_str(), &texture), D3D_OK);
    EXPECT_GT(texture->GetLevelCount(), 1u);
    ExpectCounted(texture, before, "file, full chain");

    const std::string bytes = TestSupport::ReadFile(path);
    before = manager->GetLoadedTextureMemory();
    ASSERT_EQ(manager->CreateTextureFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &texture),
              D3D_OK);
    ExpectCounted(texture, before, "memory");

    before = manager->GetLoadedTextureMemory();
    // The image is scaled to the requested 8 x 4 with one level, so the count is 8 * 4 * 4 = 128
    // bytes and does not depend on the file's own size.
    ASSERT_EQ(manager->CreateTextureFromFileInMemoryEx(bytes.data(), static_cast<UINT>(bytes.size()), 8, 4, 1,
                                                       D3DFMT_A8R8G8B8, D3DX_DEFAULT, D3DX_DEFAULT, &info,
                                                       &texture),
              D3D_OK);
    EXPECT_EQ(manager->GetLoadedTextureMemory() - before, 8u * 4u * 4u);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    texture->Release();
    // Loads and creations have separate counters, so the four loads leave this one at 0.
    EXPECT_EQ(manager->GetCreatedTextureMemory(), 0u);
}

TEST_F(TextureLoadingTest, FailedLoadsCountNothing)
{
    IDirect3DTexture9* texture = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    // The five calls cover a missing file, two missing resources and undecodable memory for a 2D
    // and a cube texture.
    const char garbage[] = "no image";
    EXPECT_TRUE(FAILED(manager->CreateTextureFromFile((dir / "missing.bmp").c_str(), &texture)));
    EXPECT_TRUE(FAILED(manager->CreateTextureFromResourceEx("MISSING.JPG", nullptr, &texture)));
    EXPECT_TRUE(FAILED(manager->CreateTextureFromResource(nullptr, "MISSING.JPG", &texture)));
    EXPECT_TRUE(FAILED(manager->CreateTextureFromFileInMemory(garbage, sizeof(garbage), &texture)));
    EXPECT_TRUE(FAILED(manager->CreateCubeTextureFromFileInMemory(garbage, sizeof(garbage), &cube)));
    EXPECT_EQ(manager->GetTotalMemory(), 0u);
}

} // namespace
