/*
 * Tests textures, surfaces and buffers from creation through locking to release. Data written
 * under one lock is read back under a later one, and the pitches, offsets and ranges are compared
 * with layouts worked out by hand. Other tests cover which pools, usages and formats go together,
 * which resources can be locked, and how reference counts behave between a texture, its levels and
 * the device. Built with AddressSanitizer, one more test writes just past a locked range and
 * expects the process to die.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

#include <cstring>
#include <vector>

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;

using ResourceTest = DeviceTest;

TEST_F(ResourceTest, LockedA8R8G8B8LevelRoundTripsItsBytesWithThePitch)
{
    Com<IDirect3DTexture9> texture;
    ASSERT_EQ(device->CreateTexture(5, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // 5 pixels of 4 bytes, with no padding at the end of the row.
    EXPECT_EQ(locked.Pitch, 20);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Alpha carries x and red carries y, so each pixel is unique and a swapped row or
            // column would show.
            const DWORD pixel = D3DCOLOR_ARGB(x, y, 7, 9);
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &pixel, 4);
        }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD pixel = 0;
    // The last pixel, (4, 2), starts at 2 * 20 + 4 * 4 = 56 of 60 bytes.
    std::memcpy(&pixel, static_cast<BYTE*>(locked.pBits) + 2 * locked.Pitch + 4 * 4, 4);
    EXPECT_EQ(pixel, D3DCOLOR_ARGB(4, 2, 7, 9));
    texture->UnlockRect(0);
}

TEST_F(ResourceTest, LockedDxt1LevelRoundTripsBlocksWithTheBlockRowPitch)
{
    Com<IDirect3DTexture9> texture;
    // A level count of 0 asks for the full chain: 16x8, 8x4, 4x2, 2x1 and 1x1 make the 5 levels
    // checked next.
    ASSERT_EQ(device->CreateTexture(16, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 4 * 8); // four blocks of 8 bytes across
    // 8 pixel rows are 2 rows of blocks, each 32 bytes long.
    std::vector<BYTE> blocks(2 * 32);
    // The largest value is 63 * 3 = 189, so nothing wraps in a byte, all 64 bytes differ and a
    // misplaced block cannot match.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<BYTE>(i * 3);
    std::memcpy(locked.pBits, blocks.data(), blocks.size());
    texture->UnlockRect(0);

    // A block-aligned sub-rectangle sees the second block row.
    const RECT lowerRight{8, 4, 16, 8};
    ASSERT_EQ(texture->LockRect(0, &locked, &lowerRight, D3DLOCK_READONLY), D3D_OK);
    // The rectangle starts one block row down (32 bytes) and two blocks across (2 * 8 = 16 bytes),
    // and its single block row is two blocks, or 16 bytes, long.
    EXPECT_EQ(std::memcmp(locked.pBits, blocks.data() + 32 + 16, 16), 0);
    texture->UnlockRect(0);
    // The left edge, 2, is not a multiple of the 4-pixel block size.
    const RECT misaligned{2, 0, 8, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &misaligned, 0), D3DERR_INVALIDCALL);

    // The smallest levels still hold one block.
    ASSERT_EQ(texture->LockRect(4, &locked, nullptr, 0), D3D_OK);
    // Level 4 is a single pixel, but storage comes in whole blocks of 8 bytes. The description
    // below still reports 1x1, so sizes for copying cannot be taken from it alone.
    EXPECT_EQ(locked.Pitch, 8);
    texture->UnlockRect(4);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(4, &desc);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
}

TEST_F(ResourceTest, SubRectangleLockWritesBackOnlyItsPixels)
{
    Com<IDirect3DSurface9> surface;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &surface, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    // 8 rows of 8 two-byte pixels. Clearing them gives the bytes outside the rectangle a known
    // value.
    std::memset(locked.pBits, 0, 8 * 16);
    surface->UnlockRect();

    // Right and bottom are exclusive: the rectangle covers columns 2 and 3 of rows 3 and 4, which
    // is 4 bytes in each of 2 rows.
    const RECT rect{2, 3, 4, 5};
    ASSERT_EQ(surface->LockRect(&locked, &rect, 0), D3D_OK);
    // The pitch is that of the whole surface, not the 4 bytes of the rectangle's row, so the loop
    // steps by it and fills 4 bytes at a time.
    EXPECT_EQ(locked.Pitch, 16);
    for (int y = 0; y < 2; ++y)
        std::memset(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, 0xFF, 4);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    // An Unlock without a matching Lock is an error, not a no-op.
    EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);

    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* bytes = static_cast<const BYTE*>(locked.pBits);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 4 && y >= 3 && y < 5;
            // Looks at the first byte of each two-byte pixel; pixel (2, 3), for example, is at 3 *
            // 16 + 2 * 2 = 52.
            EXPECT_EQ(bytes[y * 16 + x * 2], inside ? 0xFF : 0x00) << x << "," << y;
        }
    surface->UnlockRect();
    // The right edge, 9, is beyond the width of 8, and the rectangle is refused, not clipped.
    const RECT outside{6, 6, 9, 8};
    EXPECT_EQ(surface->LockRect(&locked, &outside, 0), D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, PoolsAndUsagesThatExcludeEachOtherAreRefused)
{
    // Render targets and dynamic textures are refused in the managed pool and accepted in the
    // default pool. P8 is not supported by the device, yet the scratch pool takes it, since
    // scratch resources are not tied to the device's formats. CreateTexture answers
    // D3DERR_INVALIDCALL where CheckDeviceFormat would say D3DERR_NOTAVAILABLE.
    const struct {
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    } cases[] = {
        {D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        {D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
        {0, D3DFMT_R16F, D3DPOOL_MANAGED, D3D_OK},
        {0, D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED, D3D_OK},
        {0, D3DFMT_P8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {0, D3DFMT_P8, D3DPOOL_SCRATCH, D3D_OK},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each row starts with a null pointer; the second check
        // then proves that a refused call leaves it null.
        Com<IDirect3DTexture9> texture;
        EXPECT_EQ(device->CreateTexture(64, 64, 1, c.usage, c.format, c.pool, &texture, nullptr), c.expected)
            << "usage " << c.usage << " format " << c.format << " pool " << c.pool;
        EXPECT_EQ(texture.get() != nullptr, c.expected == D3D_OK);
    }
    Com<IDirect3DTexture9> texture;
    // Only the width of 8192 is unusual here; format, pool and height appear in accepted rows
    // above.
    EXPECT_EQ(device->CreateTexture(8192, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(64, 64, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL); // a 64x64 chain has 7 levels
}

TEST_F(ResourceTest, OnlyLockableSurfacesLock)
{
    D3DLOCKED_RECT locked{};
    Com<IDirect3DTexture9> defaultTexture;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &defaultTexture, nullptr),
              D3D_OK);
    // A default-pool texture can be locked only if it was created with D3DUSAGE_DYNAMIC, as the
    // next one is.
    EXPECT_EQ(defaultTexture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    Com<IDirect3DTexture9> dynamicTexture;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &dynamicTexture, nullptr),
              D3D_OK);
    EXPECT_EQ(dynamicTexture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    dynamicTexture->UnlockRect(0);

    Com<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // Locking a back buffer has to be requested with D3DPRESENTFLAG_LOCKABLE_BACKBUFFER when the
    // device is created or reset.
    EXPECT_EQ(backBuffer->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    Com<IDirect3DSurface9> depth;
    // D16_LOCKABLE is a depth format meant for locking, so this default-pool surface can be locked
    // without the dynamic usage.
    ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                &depth, nullptr),
              D3D_OK);
    EXPECT_EQ(depth->LockRect(&locked, nullptr, 0), D3D_OK);
    depth->UnlockRect();
}

TEST_F(ResourceTest, CubeTextureHasSixFacesOfLevels)
{
    Com<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(device->CreateCubeTexture(32, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    // Edges of 32, 16, 8, 4, 2 and 1 give 6 levels; level 2 has an edge of 32 / 4 = 8.
    EXPECT_EQ(cube->GetLevelCount(), 6u);
    EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(cube->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 8u);

    D3DLOCKED_RECT locked{};
    // Writes through the cube texture and reads through the face's surface, which shows that both
    // reach the same storage.
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, 0), D3D_OK);
    static_cast<BYTE*>(locked.pBits)[0] = 0x5A;
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    Com<IDirect3DSurface9> face;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &face), D3D_OK);
    ASSERT_EQ(face->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(locked.pBits)[0], 0x5A);
    face->UnlockRect();
    Com<IDirect3DSurface9> missing;
    // The faces are numbered 0 to 5.
    EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, &missing), D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, SurfaceLevelsShareTheirTexturesReferenceCount)
{
    // Raw pointers keep hidden references out of the counts checked below.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
    // Creation gave one reference and GetSurfaceLevel added a second to the shared count, so this
    // AddRef makes three.
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(texture->Release(), 2u);
    // The level keeps the texture alive after the texture's own reference is gone.
    EXPECT_EQ(texture->Release(), 1u);
    // The texture pointer is still usable here, because the count it shares with the level is 1
    // and not 0.
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(level->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    void* container = nullptr;
    // GetContainer adds a reference, bringing the count to 2. The Release below returns it, and
    // the level's own Release then reaches 0.
    ASSERT_EQ(level->GetContainer(IID_IUnknown, &container), D3D_OK);
    EXPECT_EQ(container, static_cast<void*>(texture));
    texture->Release();
    EXPECT_EQ(level->Release(), 0u);

    IDirect3DDevice9* owner = nullptr;
    Com<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    ASSERT_EQ(buffer->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device.get());
    owner->Release();
    EXPECT_EQ(buffer->GetType(), D3DRTYPE_VERTEXBUFFER);
}

TEST_F(ResourceTest, BoundTextureOutlivesTheApplicationsReference)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    // The public count falls to 0 although the texture is still bound: the device's hold is not
    // part of that count, and GetTexture below hands out the same object again.
    EXPECT_EQ(texture->Release(), 0u);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    ASSERT_EQ(bound, texture);
    EXPECT_EQ(bound->GetLevelCount(), 1u);
    bound->Release();
    // Unbinding ends the device's hold, the last one left, so the texture must not be touched
    // after this.
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);

    Com<IDirect3DTexture9> systemTexture;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &systemTexture, nullptr),
              D3D_OK);
    // A system memory texture can be created but not bound for drawing.
    EXPECT_EQ(device->SetTexture(0, systemTexture.get()), D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, VertexBufferLocksHandOutExactlyTheRange)
{
    Com<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFVF_XYZ,
                                         D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    void* data = nullptr;
    // A size of 0 means everything from the offset to the end, here all 256 bytes.
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memset(data, 0x11, 256);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);

    // Covers bytes 100 to 115 while the rest must keep 0x11.
    ASSERT_EQ(buffer->Lock(100, 16, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    std::memset(data, 0x22, 16);
    // Locks nest; each Unlock closes the latest.
    void* second = nullptr;
    // From offset 240 to the end leaves 16 bytes, 240 to 255.
    ASSERT_EQ(buffer->Lock(240, 0, &second, D3DLOCK_NOOVERWRITE), D3D_OK);
    std::memset(second, 0x33, 16);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    // Two locks were open and two are closed, so a third Unlock has nothing to close.
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);

    ASSERT_EQ(buffer->Lock(0, 256, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* bytes = static_cast<const BYTE*>(data);
    // Bytes 99 and 116 are the neighbours of the locked range, 100 and 115 its ends, so a
    // write-back shifted by one byte would be noticed.
    EXPECT_EQ(bytes[99], 0x11);
    EXPECT_EQ(bytes[100], 0x22);
    EXPECT_EQ(bytes[115], 0x22);
    EXPECT_EQ(bytes[116], 0x11);
    EXPECT_EQ(bytes[255], 0x33);
    buffer->Unlock();

    // 200 + 57 = 257 is one byte too many. The next call shows that an offset beyond the end fails
    // even with a size of 0.
    EXPECT_EQ(buffer->Lock(200, 57, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(257, 0, &data, 0), D3DERR_INVALIDCALL);
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 256u);
    EXPECT_EQ(desc.FVF, static_cast<DWORD>(D3DFVF_XYZ));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
}

TEST_F(ResourceTest, IndexBuffersCheckFormatAndCaps)
{
    Com<IDirect3DIndexBuffer9> buffer;
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    // Empties the smart pointer before it receives the next result.
    buffer.Reset();
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &buffer, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateIndexBuffer(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr),
              D3DERR_INVALIDCALL);

    // With no index above 0xFFFF, 16-bit indices are enough and the 32-bit format is refused. The
    // changed capability is tested on a device made after the edit.
    Platform::GetReferenceDeviceConfig().adapters[0].caps.MaxVertexIndex = 0xFFFF;
    ASSERT_EQ(CreateDevice(), D3D_OK);
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &buffer, nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, ScratchSurfacesTakeAnyFormatButPlainSurfacesAreNeverManaged)
{
    Com<IDirect3DSurface9> surface;
    EXPECT_EQ(
        device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr),
        D3D_OK);
    surface.Reset();
    // The device does not support P8, but the scratch pool accepts it.
    EXPECT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_P8, D3DPOOL_SCRATCH, &surface, nullptr),
              D3D_OK);
    surface.Reset();
    EXPECT_EQ(
        device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &surface, nullptr),
        D3DERR_INVALIDCALL);
    // Depth formats are the exception: not even the scratch pool takes them as a plain surface.
    EXPECT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_D24S8, D3DPOOL_SCRATCH, &surface, nullptr),
              D3DERR_INVALIDCALL);
}

} // namespace

// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer; clang tells it through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define GLIMM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own because a preprocessor that lacks __has_feature could not
// parse it in the same expression as the defined check.
#define GLIMM_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(GLIMM_ADDRESS_SANITIZER)
namespace {

using LockOverrunDeathTest = D3D9Test::DeviceTest;

// A lock hands out exactly the locked bytes: one byte further is outside any
// allocation, and AddressSanitizer stops the process there.
TEST_F(LockOverrunDeathTest, WritingPastALockedRangeIsCaught)
{
    // In this style the child process starts the test program afresh and runs this test up to the
    // death statement, and does not continue from a plain fork, which is unreliable once other
    // threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    D3D9Test::Com<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    // Runs in the child process. The lock covers bytes 64 to 79, so index 16 is byte 80 of the
    // buffer: still within its 256 bytes, but outside what was locked.
    const auto pastBufferRange = [&] {
        void* data = nullptr;
        buffer->Lock(64, 16, &data, 0);
        // The volatile access keeps the compiler from removing a write whose result is not used.
        static_cast<volatile BYTE*>(data)[16] = 1;
    };
    EXPECT_DEATH(pastBufferRange(), "heap-buffer-overflow");

    D3D9Test::Com<IDirect3DTexture9> texture;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    const auto pastLastLockedRow = [&] {
        D3DLOCKED_RECT locked{};
        const RECT rect{0, 0, 4, 4};
        texture->LockRect(0, &locked, &rect, 0);
        // The locked rows are 4 * 4 = 16 bytes long, so this is the first byte after row 3, the
        // last one. Past the end of an earlier row the pitch still leads to bytes before the next
        // row, which is why the last row is used.
        static_cast<volatile BYTE*>(locked.pBits)[3 * locked.Pitch + 16] = 1;
    };
    EXPECT_DEATH(pastLastLockedRow(), "heap-buffer-overflow");
}

} // namespace
#endif
