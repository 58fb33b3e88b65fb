/*
 * Checks the pixel results of clearing, filling, scaling and copying surfaces, and which pools,
 * sizes and formats those calls refuse. The usual path is to write a known colour or byte pattern
 * into a source, run the operation, bring the result into a lockable surface and compare single
 * pixels there. The chosen pixels lie on both sides of an edge, so that an error of one row or
 * column shows up. The alignment test at the end repeats the copies with padded rows, where the
 * pitch is larger than the pixel data.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

#include <cstring>

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;

using SurfaceOpsTest = DeviceTest;

// Reads one pixel of a surface with four bytes a pixel; other formats do not fit the x * 4 step.
// The row start comes from the pitch, not the width: with a pitch of 256, pixel (39, 7) lies at 7
// * 256 + 39 * 4 = 1948. A surface that cannot be locked yields 0xDEADBEEF, which no test expects,
// so the comparison fails.
DWORD PixelAt(IDirect3DSurface9* surface, int x, int y)
{
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return 0xDEADBEEF;
    DWORD pixel = 0;
    std::memcpy(&pixel, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    surface->UnlockRect();
    return pixel;
}

TEST_F(SurfaceOpsTest, GetRenderTargetDataCopiesAClearedTargetIntoSystemMemory)
{
    Com<IDirect3DSurface9> backBuffer, copy;
    // The copy below has to match this target's size and format, 640x480 X8R8G8B8.
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(640, 480, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);

    ASSERT_EQ(
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(10, 20, 30), 1.0f, 0),
        D3D_OK);
    // The corners are x1, y1, x2, y2, so after clipping the red area is x 600 to 639 and y 440 to
    // 479. Pixel (599, 479) is just left of it and must keep the first colour.
    const D3DRECT corner{600, 440, 700, 500}; // clipped to the target
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(backBuffer.get(), copy.get()), D3D_OK);
    // D3DCOLOR_XRGB sets the top byte to 0xFF, so the comparison also covers the byte that
    // X8R8G8B8 leaves unused.
    EXPECT_EQ(PixelAt(copy.get(), 0, 0), D3DCOLOR_XRGB(10, 20, 30));
    EXPECT_EQ(PixelAt(copy.get(), 599, 479), D3DCOLOR_XRGB(10, 20, 30));
    EXPECT_EQ(PixelAt(copy.get(), 600, 440), D3DCOLOR_XRGB(255, 0, 0));
    EXPECT_EQ(PixelAt(copy.get(), 639, 479), D3DCOLOR_XRGB(255, 0, 0));

    // Format and pool match the working copy, so the size is what gets refused.
    Com<IDirect3DSurface9> wrongSize;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &wrongSize, nullptr),
        D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(backBuffer.get(), wrongSize.get()), D3DERR_INVALIDCALL);
}

TEST_F(SurfaceOpsTest, ClearStaysInsideTheViewport)
{
    Com<IDirect3DSurface9> target, copy;
    ASSERT_EQ(
        device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
        D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    // Setting a render target resets the viewport to the whole of it, so the first clear reaches
    // all 16x16 pixels and the later one can be told apart from it.
    device->SetRenderTarget(0, target.get());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Starts at 4 with a size of 8, so it covers 4 to 11 in both directions. The checks take the
    // first and last pixel inside and the diagonal neighbours outside.
    const D3DVIEWPORT9 viewport{4, 4, 8, 8, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FFFFFF, 1.0f, 0);
    device->GetRenderTargetData(target.get(), copy.get());
    EXPECT_EQ(PixelAt(copy.get(), 3, 3), 0xFF000000u);
    EXPECT_EQ(PixelAt(copy.get(), 4, 4), 0x80FFFFFFu);
    EXPECT_EQ(PixelAt(copy.get(), 11, 11), 0x80FFFFFFu);
    EXPECT_EQ(PixelAt(copy.get(), 12, 12), 0xFF000000u);

    // With no depth surface bound there is nothing for D3DCLEAR_ZBUFFER to clear, and the call is
    // an error, not a silent no-op.
    device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(SurfaceOpsTest, ClearWritesDepthAndStencilValues)
{
    Com<IDirect3DSurface9> depth;
    // The lockable 16-bit format lets the test read the depth values directly, without a copy.
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                &depth, nullptr),
              D3D_OK);
    device->SetDepthStencilSurface(depth.get());
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.5f, 1), D3DERR_INVALIDCALL); // no stencil bits
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    WORD value = 0;
    std::memcpy(&value, locked.pBits, 2);
    // 0.5 * 65535 is 32767.5, so cutting off the fraction would give 32767 instead.
    EXPECT_EQ(value, 32768); // 0.5 of 65535, rounded
    depth->UnlockRect();
}

TEST_F(SurfaceOpsTest, GetFrontBufferDataReturnsTheFramePresentedLast)
{
    // Larger than the 640x480 frame, so the same picture shows both the presented frame and the
    // area around it.
    Com<IDirect3DSurface9> shot;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(1280, 720, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &shot, nullptr),
        D3D_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, shot.get()), D3D_OK);
    EXPECT_EQ(PixelAt(shot.get(), 0, 0), 0xFF000000u); // nothing presented yet

    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(1, 2, 3), 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Changes the back buffer after Present. If the front buffer were read from there, the next
    // check would find 9, 9, 9.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(9, 9, 9), 1.0f, 0); // not presented
    ASSERT_EQ(device->GetFrontBufferData(0, shot.get()), D3D_OK);
    EXPECT_EQ(PixelAt(shot.get(), 0, 0), D3DCOLOR_XRGB(1, 2, 3));
    // The last pixel of the frame; column 640, checked next, is the first one outside it.
    EXPECT_EQ(PixelAt(shot.get(), 639, 479), D3DCOLOR_XRGB(1, 2, 3));
    EXPECT_EQ(PixelAt(shot.get(), 640, 0), 0xFF000000u); // outside the window's frame

    // The same picture must be available through the swap chain as through the device.
    Com<IDirect3DSwapChain9> chain;
    ASSERT_EQ(device->GetSwapChain(0, &chain), D3D_OK);
    ASSERT_EQ(chain->GetFrontBufferData(shot.get()), D3D_OK);
    EXPECT_EQ(PixelAt(shot.get(), 5, 5), D3DCOLOR_XRGB(1, 2, 3));
    Com<IDirect3DSurface9> wrongFormat;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(64, 64, D3DFMT_R5G6B5, D3DPOOL_SCRATCH, &wrongFormat, nullptr),
        D3D_OK);
    EXPECT_EQ(device->GetFrontBufferData(0, wrongFormat.get()), D3DERR_INVALIDCALL);
    // One Present was called; reading the front buffer must not count as another.
    EXPECT_EQ(Platform::GetDeviceStats(device.get()).presents, 1u);
}

TEST_F(SurfaceOpsTest, ColorFillAndStretchRectConvertAndScale)
{
    Com<IDirect3DSurface9> small, large, copy;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &small, nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &large, nullptr),
        D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    // Full red survives the 16-bit format: 255 becomes 31 in five bits and expands to 255 again.
    // The format has no alpha, and the converted pixel is expected to be opaque.
    ASSERT_EQ(device->ColorFill(small.get(), nullptr, D3DCOLOR_XRGB(255, 0, 0)), D3D_OK);
    // Right and bottom are exclusive, so this is column 1 over both rows; column 0 stays red.
    const RECT right{1, 0, 2, 2};
    ASSERT_EQ(device->ColorFill(small.get(), &right, D3DCOLOR_XRGB(0, 0, 255)), D3D_OK);
    EXPECT_EQ(device->ColorFill(copy.get(), nullptr, 0), D3DERR_INVALIDCALL); // not in the default pool

    // Scaling 2x2 to 4x4 with point sampling doubles each pixel: target columns 0 and 1 come from
    // source column 0, columns 2 and 3 from column 1. A blending filter would mix red and blue
    // near the middle.
    ASSERT_EQ(device->StretchRect(small.get(), nullptr, large.get(), nullptr, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(large.get(), copy.get()), D3D_OK);
    EXPECT_EQ(PixelAt(copy.get(), 0, 0), D3DCOLOR_XRGB(255, 0, 0));
    EXPECT_EQ(PixelAt(copy.get(), 1, 3), D3DCOLOR_XRGB(255, 0, 0));
    EXPECT_EQ(PixelAt(copy.get(), 2, 0), D3DCOLOR_XRGB(0, 0, 255));
    EXPECT_EQ(PixelAt(copy.get(), 3, 3), D3DCOLOR_XRGB(0, 0, 255));
    // The target must be a render target.
    EXPECT_EQ(device->StretchRect(large.get(), nullptr, small.get(), nullptr, D3DTEXF_NONE),
              D3DERR_INVALIDCALL);
}

TEST_F(SurfaceOpsTest, UpdateSurfaceAndUpdateTextureCopyFromSystemMemory)
{
    Com<IDirect3DTexture9> source, target;
    // A level count of 0 asks for the full chain: 8, 4, 2 and 1 here, and 4, 2 and 1 for the
    // target. Level 1 of the source therefore pairs with level 0 of the target.
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
    ASSERT_EQ(
        device->CreateTexture(4, 4, 0, D3DUSAGE_DYNAMIC, D3DFMT_DXT1, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(source->LockRect(1, &locked, nullptr, 0), D3D_OK);
    // A 4x4 DXT1 level is a single block of 8 bytes, so this fills the level completely.
    std::memset(locked.pBits, 0x7C, 8);
    source->UnlockRect(1);
    // The 4x4 level of the source starts the copy into the 4x4 target.
    ASSERT_EQ(device->UpdateTexture(source.get(), target.get()), D3D_OK);
    ASSERT_EQ(target->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Looks at the last byte of the block, which a copy that stopped short would not reach.
    EXPECT_EQ(static_cast<const BYTE*>(locked.pBits)[7], 0x7C);
    target->UnlockRect(0);
    EXPECT_EQ(device->UpdateTexture(target.get(), source.get()), D3DERR_INVALIDCALL); // wrong direction

    Com<IDirect3DSurface9> plainSource, plainTarget, plainCopy;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plainSource, nullptr),
        D3D_OK);
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &plainTarget,
                                         nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plainCopy, nullptr),
        D3D_OK);
    ASSERT_EQ(plainSource->LockRect(&locked, nullptr, 0), D3D_OK);
    // Four rows of four 4-byte pixels, written in one run. This counts on a pitch of 16, with no
    // padding between rows.
    std::memset(locked.pBits, 0x42, 4 * 16);
    plainSource->UnlockRect();
    // Gives the target a known value, so pixels outside the copied area can be checked for 0.
    device->ColorFill(plainTarget.get(), nullptr, 0);
    // The 4x4 source lands on x 4 to 7 and y 2 to 5; the checks take its first and last pixel and
    // the one to the left.
    const POINT at{4, 2};
    ASSERT_EQ(device->UpdateSurface(plainSource.get(), nullptr, plainTarget.get(), &at), D3D_OK);
    device->GetRenderTargetData(plainTarget.get(), plainCopy.get());
    EXPECT_EQ(PixelAt(plainCopy.get(), 3, 2), 0u);
    EXPECT_EQ(PixelAt(plainCopy.get(), 4, 2), 0x42424242u);
    EXPECT_EQ(PixelAt(plainCopy.get(), 7, 5), 0x42424242u);
    // From 6 the source would reach to 10 in an 8x8 target. Unlike a clear rectangle, the copy is
    // refused and not clipped.
    const POINT outside{6, 6};
    EXPECT_EQ(device->UpdateSurface(plainSource.get(), nullptr, plainTarget.get(), &outside),
              D3DERR_INVALIDCALL);
}

} // namespace

namespace {

// Some drivers lay system-memory rows further apart than the row: LockRect tells the
// pitch, and the copies into and out of such surfaces keep every row in place.
TEST_F(SurfaceOpsTest, SystemMemoryRowsFollowTheConfiguredAlignment)
{
    // Set before CreateDevice so that the new device uses it. The 160 bytes of a row are rounded
    // up to 256 in system memory.
    Platform::GetReferenceDeviceConfig().systemMemoryRowAlignment = 256;
    ASSERT_EQ(CreateDevice(), D3D_OK);
    constexpr UINT kWidth = 40; // 160 bytes a row
    Com<IDirect3DSurface9> target, copy;
    // TRUE makes the render target lockable, so the test can write its pattern straight into it.
    ASSERT_EQ(device->CreateRenderTarget(kWidth, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target,
                                         nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(kWidth, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, static_cast<INT>(kWidth * 4)) << "only system memory is aligned";
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            // The value encodes the position: x stays below 1000, so no two pixels are equal and a
            // shifted row is noticed. Pixel (39, 7) holds 7039.
            const DWORD pixel = y * 1000 + x;
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &pixel, 4);
        }
    target->UnlockRect();
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 256);
    copy->UnlockRect();

    // Source rows are 160 bytes apart and target rows 256, so one block copy of the whole surface
    // would misplace the rows after the first.
    ASSERT_EQ(device->GetRenderTargetData(target.get(), copy.get()), D3D_OK);
    // Takes the four corners and one inner pixel, (17, 3), which holds 3017.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 7}, std::pair{39, 7}, std::pair{17, 3}})
        EXPECT_EQ(PixelAt(copy.get(), x, y), static_cast<DWORD>(y * 1000 + x)) << x << ", " << y;

    // And back into the default pool through UpdateTexture, read back once more.
    Com<IDirect3DTexture9> staging, shown;
    ASSERT_EQ(device->CreateTexture(kWidth, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr),
              D3D_OK);
    // Render-target usage is needed for the last step, where GetRenderTargetData reads this
    // texture's level back.
    ASSERT_EQ(device->CreateTexture(kWidth, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                    &shown, nullptr),
              D3D_OK);
    Com<IDirect3DSurface9> stagingLevel, shownLevel;
    ASSERT_EQ(staging->GetSurfaceLevel(0, &stagingLevel), D3D_OK);
    ASSERT_EQ(shown->GetSurfaceLevel(0, &shownLevel), D3D_OK);
    // The pattern goes from packed rows to padded ones here, to packed ones in UpdateTexture, and
    // to padded ones again in the last copy.
    ASSERT_EQ(device->GetRenderTargetData(target.get(), stagingLevel.get()), D3D_OK);
    ASSERT_EQ(device->UpdateTexture(staging.get(), shown.get()), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(shownLevel.get(), copy.get()), D3D_OK);
    EXPECT_EQ(PixelAt(copy.get(), 39, 7), 7039u);
    // The first pixel of the second row, the earliest place where a wrong pitch would show.
    EXPECT_EQ(PixelAt(copy.get(), 0, 1), 1000u);
}

} // namespace
