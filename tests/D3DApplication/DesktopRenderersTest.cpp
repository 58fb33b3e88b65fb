// The DirectDraw helpers, the GDI desktop renderer and the desktop host on the
// layer's shell windows.
#include "D3DApplication/Desktop/BitBltRenderer.h"
#include "D3DApplication/Desktop/DirectDrawHelpers.h"
#include "StartupTestSupport.h"

#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SystemMetrics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pixel checks compare only the low 24 bits, since the top byte of a captured pixel is no part of
// its colour.
constexpr uint32_t kColourBits = 0x00FFFFFFu;

// Every surface a test creates must be released by that test, because TearDown expects a count of
// zero. The count and the refused formats belong to the DirectDraw layer rather than to this
// object, so a reset stands on both sides of each test.
class DirectDrawHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::DirectDraw::Reset();
        ASSERT_EQ(
            DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7, nullptr),
            DD_OK);
    }
    void TearDown() override
    {
        directDraw->Release();
        // Read before the reset, while the layer still holds the count this test left behind.
        EXPECT_EQ(Platform::DirectDraw::LiveSurfaceCount(), 0u);
        Platform::DirectDraw::Reset();
    }
    IDirectDraw7* directDraw = nullptr;
};

TEST_F(DirectDrawHelpersTest, PixelFormatInfoOfR5G6B5)
{
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    format.dwFlags = DDPF_RGB;
    format.dwRGBBitCount = 16;
    format.dwRBitMask = 0xF800;
    format.dwGBitMask = 0x07E0;
    format.dwBBitMask = 0x001F;
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(CreateSurfaceEx(directDraw, 4, 4, kSurfaceSystemMemory | kSurfaceClear, 0, &format, &surface),
              DD_OK);
    PixelFormatInfo info;
    ASSERT_EQ(GetPixelFormatInfo(surface, info), DD_OK);
    // A shift is the index of the lowest set bit of the mask: 0xF800 begins at bit 11, 0x07E0 at
    // bit 5, 0x001F at bit 0.
    EXPECT_EQ(info.nRedShift, 11);
    EXPECT_EQ(info.nGreenShift, 5);
    EXPECT_EQ(info.nBlueShift, 0);
    // The maximum is the mask moved down by its shift: 0xF800 >> 11 = 31 and 0x07E0 >> 5 = 63.
    EXPECT_EQ(info.byRedMax, 31);
    EXPECT_EQ(info.byGreenMax, 63);
    EXPECT_EQ(info.byBlueMax, 31);
    // The loss is 8 minus the bits of the channel, so five bits lose 3 and six lose 2. The format
    // has no alpha mask, hence a loss of 8 for alpha.
    EXPECT_EQ(info.nRedLoss, 3);
    EXPECT_EQ(info.nGreenLoss, 2);
    EXPECT_EQ(info.nBlueLoss, 3);
    EXPECT_EQ(info.nAlphaLoss, 8);
    EXPECT_EQ(info.nBytesPerPixel, 2);
    surface->Release();

    // An empty mask gives the same 0 as a mask that starts at bit 0, so a caller cannot tell the
    // two apart by this result.
    EXPECT_EQ(LowestSetBit(0), 0);
    EXPECT_EQ(LowestSetBit(0x80000000u), 31);
    EXPECT_EQ(CountBits(0xF0F0u), 8);
    EXPECT_EQ(ClampValue(-3, 10), 0);
    EXPECT_EQ(ClampValue(11, 10), 10);
}

TEST_F(DirectDrawHelpersTest, SurfacesFromFlagsMipChainsOverlaysAndLocks)
{
    IDirectDrawSurface7* texture = nullptr;
    ASSERT_EQ(CreateSurfaceEx(directDraw, 256, 64, kSurfaceTexture | kSurfaceMipChain, 0, nullptr, &texture),
              DD_OK);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(texture->GetSurfaceDesc(&desc), DD_OK);
    // The shorter side decides the length of the chain: 64, 32, 16, 8, 4, 2 makes six levels, and
    // the last one is 8 x 2.
    EXPECT_EQ(desc.dwMipMapCount, 6u) << "64 halves five times down to 2";
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_MIPMAP);
    LONG pitch = 0;
    void* bits = LockSurface(texture, pitch);
    ASSERT_NE(bits, nullptr);
    // Without a format argument the texture has four bytes per pixel here, so a row takes 1024
    // bytes.
    EXPECT_EQ(pitch, 256 * 4);
    EXPECT_EQ(LockSurface(texture, pitch), nullptr) << "locked already";
    texture->Unlock(nullptr);
    texture->Release();

    IDirectDrawSurface7* palettised = nullptr;
    ASSERT_EQ(CreateSurfaceEx(directDraw, 8, 8, kSurfacePalettised, 0, nullptr, &palettised), DD_OK);
    PixelFormatInfo info;
    ASSERT_EQ(GetPixelFormatInfo(palettised, info), DD_OK);
    EXPECT_EQ(info.nBytesPerPixel, 1);
    palettised->Release();

    // With UYVY refused the helper goes on to YUY2 and answers 1. With both refused, at the end of
    // this test, it answers -1.
    Platform::DirectDraw::ConfigureFaults().refusedFourCC = {kFourCCUYVY};
    IDirectDrawSurface7* overlay = nullptr;
    DDPIXELFORMAT format{};
    EXPECT_EQ(CreateOverlaySurface(directDraw, 16, 8, &overlay, &format), 1);
    EXPECT_EQ(format.dwFourCC, kFourCCYUY2);

    IDirectDrawColorControl* controls = nullptr;
    ASSERT_EQ(overlay->QueryInterface(IID_IDirectDrawColorControl, reinterpret_cast<void**>(&controls)),
              S_OK);
    // The brightness is read first and the change is measured against it, so the test does not
    // depend on the starting value.
    DDCOLORCONTROL before{};
    before.dwSize = sizeof(before);
    controls->GetColorControls(&before);
    EXPECT_NE(AdjustColorControl(controls, DDCOLOR_BRIGHTNESS, 3), 0u);
    AdjustColorControl(controls, DDCOLOR_GAMMA, -1000);
    DDCOLORCONTROL after{};
    after.dwSize = sizeof(after);
    controls->GetColorControls(&after);
    // Three steps moved the brightness by 300, so one step is worth 100 units. The gamma step is
    // far larger than the range and stops at the lower end.
    EXPECT_EQ(after.lBrightness, before.lBrightness + 300);
    EXPECT_EQ(after.lGamma, 0) << "clamped";
    controls->Release();
    overlay->Release();

    Platform::DirectDraw::ConfigureFaults().refusedFourCC = {kFourCCUYVY, kFourCCYUY2};
    EXPECT_EQ(CreateOverlaySurface(directDraw, 16, 8, &overlay, &format), -1);
}

// Builds the shell's windows on a freshly reset desktop, on top of the startup fixture. TearDown
// undoes this in reverse: first the shell, then the desktop, then the startup state.
class ShellDesktopTest : public D3DAppTest::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        Platform::Desktop::Reset();
        const INT element = COLOR_BACKGROUND;
        // Red and blue are equal here, so the value reads the same in COLORREF byte order and as
        // 0xRRGGBB.
        const COLORREF key = 0x100010;
        ASSERT_TRUE(SetSysColors(1, &element, &key));
        programManager = Platform::CreateDesktopShell();
        ASSERT_NE(programManager, nullptr);
    }
    void TearDown() override
    {
        Platform::DestroyDesktopShell();
        Platform::Desktop::Reset();
        StartupFixture::TearDown();
    }
    HWND programManager = nullptr;
};

TEST_F(ShellDesktopTest, TheHostIsTheEmptyWorkerTheShellMessageMakes)
{
    D3DAppTest::StartupApp& application = NewApp();
    Platform::TestClock::Scope clock;
    application.FindDesktopHostWindow();
    const HWND viewWorker = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
    ASSERT_NE(FindWindowExA(viewWorker, nullptr, "SHELLDLL_DefView", nullptr), nullptr);
    // The search starts behind viewWorker in the window order. The worker found first holds the
    // icon view, so this one is the next, and it is the one the application must choose.
    const HWND emptyWorker = FindWindowExA(nullptr, viewWorker, "WorkerW", nullptr);
    ASSERT_NE(emptyWorker, nullptr);
    EXPECT_EQ(application.m_hWndDesktopHost, emptyWorker);
}

TEST_F(ShellDesktopTest, TheGdiRendererDrawsTheFrameIntoTheIconView)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    BitBltRenderer renderer;
    ASSERT_EQ(renderer.Initialize(width, height), S_OK);
    EXPECT_NE(renderer.m_hListView, nullptr);
    // One 32-bit value per pixel, row after row without padding. The three channels differ, so
    // swapped red and blue would show, and the single white pixel reveals a shifted or upside-down
    // picture. The cast widens the product before it is computed.
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height, 0x2040C0);
    frame[0] = 0xFFFFFF;
    ASSERT_EQ(renderer.Present(frame.data()), S_OK);
    const Platform::WindowSurface picture = Platform::CaptureDesktop();
    EXPECT_EQ(picture.At(0, 0) & kColourBits, 0xFFFFFFu);
    EXPECT_EQ(picture.At(1, 0) & kColourBits, 0x2040C0u);
    EXPECT_EQ(picture.At(width - 1, height - 1) & kColourBits, 0x2040C0u);
    // Counted while the renderer still holds its bitmaps, so that its release must lower the
    // number by exactly three.
    const size_t bitmaps = Platform::Gdi::LiveBitmapCount();
    renderer.Release();
    EXPECT_EQ(Platform::Gdi::LiveBitmapCount(), bitmaps - 3);

    BitBltRenderer tooLarge;
    // One column too many is enough to fail. The failed call leaves neither a capture DC nor a
    // bitmap behind, as the next two checks show.
    EXPECT_EQ(tooLarge.Initialize(width + 1, height), E_FAIL) << "the icon view is smaller than the frame";
    EXPECT_EQ(tooLarge.m_hCaptureDC, nullptr);
    EXPECT_EQ(Platform::Gdi::LiveBitmapCount(), bitmaps - 3);
}

TEST_F(ShellDesktopTest, TheGdiRendererNeedsTheIconViewInTheProgramManager)
{
    // After this message the icon view no longer sits under the program manager. A 16 x 16 frame
    // would fit the view, so the failure comes from the place of the view and not from the size.
    SendMessageA(programManager, 0x052C, 0x0D, 0);
    BitBltRenderer renderer;
    EXPECT_EQ(renderer.Initialize(16, 16), E_FAIL) << "the view moved into a worker";
}

} // namespace
