/*
 * Checks the byte counts the device manager keeps for graphics resources. The static size
 * functions are compared with figures worked out by hand; then resources are made through the
 * manager's own create calls and its counters are read back. Textures, cube maps, render targets
 * and depth surfaces add to one created-texture counter, while vertex and index buffers have a
 * counter each, and the total covers both kinds. A create call that fails must leave the counters
 * as they were.
 */
#include "support/GraphicsTestDevice.h"

using namespace GraphicsTest;

namespace {

using MemoryAccountingTest = DeviceLayerTest;

// One CreateTexture request with the byte count expected for it. A levels value of 0 asks Direct3D
// for the full mip chain, so 256 x 256 gives nine levels, from 256 down to 1.
struct TextureCase {
    const char* name;
    UINT width, height, levels;
    D3DFORMAT format;
    DWORD expected;
};

TEST_F(MemoryAccountingTest, TextureSizesFollowTheSizeRule)
{
    // DXT5 counts one byte per texel, 64 * 32 = 2048. A8R8G8B8 counts four, (128 + 32) * 4 = 640,
    // and R5G6B5 two, 10 * 10 * 2 = 200.
    const TextureCase cases[] = {
        // 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 0 + 0: levels below 4 x 4 count nothing.
        {"DXT1 full chain", 256, 256, 0, D3DFMT_DXT1, 43688},
        {"DXT5 one level", 64, 32, 1, D3DFMT_DXT5, 64 * 32},
        {"A8R8G8B8 two levels", 16, 8, 2, D3DFMT_A8R8G8B8, (16 * 8 + 8 * 4) * 4},
        {"R5G6B5", 10, 10, 1, D3DFMT_R5G6B5, 200},
        {"L8 counts nothing", 64, 64, 1, D3DFMT_L8, 0},
    };
    for (const auto& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED, &texture,
                                        nullptr),
                  D3D_OK)
            << c.name;
        EXPECT_EQ(CDeviceManager::GetTextureMemorySize(texture), c.expected) << c.name;
        texture->Release();
    }
    EXPECT_EQ(CDeviceManager::GetTextureMemorySize(nullptr), 0u);
    EXPECT_EQ(CDeviceManager::GetCubeTextureMemorySize(nullptr), 0u);
    EXPECT_EQ(CDeviceManager::GetSurfaceMemorySize(nullptr), 0u);
    // D16 counts as 0, like L8 above, while D24S8 counts four bytes per pixel: 4 * 4 * 4 = 64.
    EXPECT_EQ(CDeviceManager::GetSurfaceSize(4, 4, D3DFMT_D16), 0u);
    EXPECT_EQ(CDeviceManager::GetSurfaceSize(4, 4, D3DFMT_D24S8), 64u);
}

TEST_F(MemoryAccountingTest, WrappersCountWhatTheyCreate)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(manager->CreateCubeTexture(256, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    // One face takes 256 * 256 * 4 = 262144 bytes, and a cube has six.
    EXPECT_EQ(manager->GetCreatedTextureMemory(), 6u * 262144u);
    cube->Release();
    EXPECT_EQ(manager->GetCreatedTextureMemory(), 6u * 262144u); // releases are not subtracted

    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(manager->CreateRenderTargetTexture(128, 64, D3DFMT_A8R8G8B8, &target), D3D_OK);
    D3DSURFACE_DESC desc{};
    target->GetLevelDesc(0, &desc);
    EXPECT_EQ(target->GetLevelCount(), 1u);
    EXPECT_EQ(desc.Usage, DWORD{D3DUSAGE_RENDERTARGET});
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    target->Release();

    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(manager->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, &depth), D3D_OK);
    depth->Release();

    const DWORD created = 6u * 262144u + 128u * 64u * 4u + 64u * 64u * 4u;
    EXPECT_EQ(manager->GetCreatedTextureMemory(), created);
    EXPECT_EQ(manager->GetTotalMemory(), created);

    // The bytes are added only when the device call succeeds, so the refused render target leaves
    // the total alone.
    Hooks().FailNext(D3D9Call::CreateTexture, E_OUTOFMEMORY);
    ASSERT_EQ(manager->CreateRenderTargetTexture(128, 64, D3DFMT_A8R8G8B8, &target), E_OUTOFMEMORY);
    EXPECT_EQ(manager->GetTotalMemory(), created);
}

TEST_F(MemoryAccountingTest, BufferBytesAreCountedAndUncounted)
{
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(manager->CreateVertexBuffer(1000, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT, &vertices),
              D3D_OK);
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(manager->CreateIndexBuffer(600, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices),
              D3D_OK);
    EXPECT_EQ(manager->GetVertexBufferMemory(), 1000u);
    EXPECT_EQ(manager->GetIndexBufferMemory(), 600u);
    EXPECT_EQ(manager->GetTotalMemory(), 1600u);

    vertices->Release();
    // Release on the buffer does not reach the counter; the caller has to report the same byte
    // count it created the buffer with.
    manager->ReleasedVertexBuffer(1000);
    EXPECT_EQ(manager->GetVertexBufferMemory(), 0u);
    EXPECT_EQ(manager->GetTotalMemory(), 600u);

    Hooks().FailNext(D3D9Call::CreateIndexBuffer, E_OUTOFMEMORY);
    IDirect3DIndexBuffer9* failed = nullptr;
    EXPECT_EQ(manager->CreateIndexBuffer(600, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &failed), E_OUTOFMEMORY);
    EXPECT_EQ(manager->GetIndexBufferMemory(), 600u);
    indices->Release();
}

} // namespace
