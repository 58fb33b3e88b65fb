// DirectDraw surfaces: the primary, overlay flip chains on the desktop, lost surfaces.
#include "Platform/DirectDraw/DirectDraw.h"

#include "Platform/Windows/Desktop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The red and blue bytes are both 0x10, so the number reads the same as a COLORREF, with red
// lowest, and as a desktop pixel, with red in bits 16 to 23. Tests can pass it to either side
// without swapping bytes.
constexpr DWORD kKey = 0x100010;
// Drops the top byte of a captured pixel, so comparisons don't depend on what the capture leaves
// there.
constexpr uint32_t kColourBits = 0x00FFFFFFu;

// The caps ask for a flippable overlay in video memory, and the FourCC stands in for RGB masks.
// Width and height are in pixels, not macropixels.
DDSURFACEDESC2 OverlayChainDesc(DWORD width, DWORD height, DWORD fourCC)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_BACKBUFFERCOUNT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    // One back buffer makes a chain of two surfaces, so a single Flip brings what was written to
    // the front.
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    desc.ddpfPixelFormat.dwFourCC = fourCC;
    return desc;
}

// Owns the DirectDraw object, the primary and at most one overlay chain. A test that creates
// further objects has to release them itself.
class DirectDrawSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults and desktop colours are process-wide state, so they are cleared before anything
        // is created as well as after the test.
        Platform::DirectDraw::Reset();
        Platform::Desktop::Reset();
        ASSERT_EQ(
            DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7, nullptr),
            DD_OK);
        // DirectDraw wants a cooperative level before it creates surfaces. The normal level shares
        // the desktop and needs no window.
        ASSERT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        // Only the caps are flagged, because a primary surface takes its size and format from the
        // display.
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(directDraw->CreateSurface(&desc, &primary, nullptr), DD_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped part way, so pointers may be null. Surfaces go
        // before the object that created them, and the casts give the braced list one element
        // type.
        for (IUnknown* object : {static_cast<IUnknown*>(overlay), static_cast<IUnknown*>(primary),
                                 static_cast<IUnknown*>(directDraw)})
            if (object != nullptr)
                object->Release();
        // Counted before Reset, so a surface leaked by a test body shows up here.
        EXPECT_EQ(Platform::DirectDraw::LiveSurfaceCount(), 0u);
        Platform::DirectDraw::Reset();
        Platform::Desktop::Reset();
    }

    // A "UYVY" chain whose front shows one colour, given as its macropixel.
    void MakeShownChain(const uint8_t (&macropixel)[4])
    {
        DDSURFACEDESC2 desc = OverlayChainDesc(64, 32, kFourCCUYVY);
        ASSERT_EQ(directDraw->CreateSurface(&desc, &overlay, nullptr), DD_OK);
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER};
        // Pixels are written to the attached back buffer; the front receives them only through the
        // Flip below.
        ASSERT_EQ(overlay->GetAttachedSurface(&caps, &back), DD_OK);
        DDSURFACEDESC2 locked{};
        locked.dwSize = sizeof(locked);
        ASSERT_EQ(back->Lock(nullptr, &locked, DDLOCK_WRITEONLY, nullptr), DD_OK);
        // UYVY stores two pixels in four bytes, so 64 pixels are 32 macropixels, or 128 bytes.
        EXPECT_EQ(locked.lPitch, 128);
        // x counts macropixels. The last one starts at 31 * 128 + 31 * 4 = 4092 and ends exactly
        // at the surface's 4096 bytes.
        for (DWORD y = 0; y < 32; ++y)
            for (DWORD x = 0; x < 32; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch + x * 4, macropixel,
                            4);
        ASSERT_EQ(back->Unlock(nullptr), DD_OK);
        // The back buffer has to be unlocked by now. The chain is flipped but still invisible
        // until Show is called.
        ASSERT_EQ(overlay->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    }

    // Returns the result instead of asserting, since the tests expect success in some states and a
    // lost surface in another.
    HRESULT Show(DWORD key)
    {
        DDOVERLAYFX fx{};
        fx.dwSize = sizeof(fx);
        // Equal low and high values narrow the key range to a single colour.
        fx.dckDestColorkey.dwColorSpaceLowValue = key;
        fx.dckDestColorkey.dwColorSpaceHighValue = key;
        RECT source{0, 0, 64, 32};
        // The null destination rectangle means the whole primary, so the 64 by 32 source is
        // stretched over the desktop. The override flag takes the key from fx rather than from the
        // primary surface.
        return overlay->UpdateOverlay(&source, primary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx);
    }

    IDirectDraw7* directDraw = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    // The front of the chain, null until a test creates one.
    IDirectDrawSurface7* overlay = nullptr;
    IDirectDrawSurface7* back = nullptr;
};

// Red as the processor conversion packs it: U 91, Y 79, V 239, Y 79.
constexpr uint8_t kRedUyvy[4] = {91, 79, 239, 79};

// Converting from YUV rounds, so red is tested with a margin. By the usual BT.601 formulas
// kRedUyvy gives a red of about 250, with green and blue slightly below zero and clamped to 0.
bool IsRed(uint32_t pixel)
{
    const uint32_t red = (pixel >> 16) & 0xFF;
    const uint32_t green = (pixel >> 8) & 0xFF;
    const uint32_t blue = pixel & 0xFF;
    return red > 230 && green < 20 && blue < 20;
}

TEST_F(DirectDrawSurfaceTest, AFlippedOverlayShowsOnlyWhereTheDesktopHasItsKey)
{
    const INT element = COLOR_BACKGROUND;
    const COLORREF key = kKey;
    // The desktop background is the surface the key is matched against, so changing this system
    // colour switches the overlay on and off.
    ASSERT_TRUE(SetSysColors(1, &element, &key));
    MakeShownChain(kRedUyvy);
    EXPECT_EQ(Platform::CaptureDesktop().At(0, 0) & kColourBits, kKey) << "hidden until shown";

    ASSERT_EQ(Show(kKey), DD_OK);
    Platform::WindowSurface picture = Platform::CaptureDesktop();
    EXPECT_TRUE(IsRed(picture.At(0, 0))) << std::hex << picture.At(0, 0);
    // The far corner shows that the small source really was stretched across the full desktop.
    EXPECT_TRUE(IsRed(picture.At(picture.width - 1, picture.height - 1)));

    // A COLORREF keeps red in its low byte, so 0x000080 appears in the capture as 0x800000.
    const COLORREF other = 0x000080;
    ASSERT_TRUE(SetSysColors(1, &element, &other));
    EXPECT_EQ(Platform::CaptureDesktop().At(5, 5) & kColourBits, 0x800000u) << "no key colour, no overlay";

    // The key colour returns before the overlay is hidden. Otherwise the missing overlay could be
    // explained by the colour alone.
    ASSERT_TRUE(SetSysColors(1, &element, &key));
    RECT source{0, 0, 64, 32};
    ASSERT_EQ(overlay->UpdateOverlay(&source, primary, nullptr, DDOVER_HIDE, nullptr), DD_OK);
    EXPECT_EQ(Platform::CaptureDesktop().At(0, 0) & kColourBits, kKey);
}

TEST_F(DirectDrawSurfaceTest, LostSurfacesRefuseWorkAndHideTheOverlayUntilRestored)
{
    const INT element = COLOR_BACKGROUND;
    const COLORREF key = kKey;
    ASSERT_TRUE(SetSysColors(1, &element, &key));
    MakeShownChain(kRedUyvy);
    ASSERT_EQ(Show(kKey), DD_OK);

    // Loss strikes the primary and both surfaces of the chain, and each has to report it
    // separately.
    Platform::DirectDraw::LoseSurfaces();
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(overlay->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof(locked);
    EXPECT_EQ(back->Lock(nullptr, &locked, DDLOCK_WRITEONLY, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(overlay->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(Show(kKey), DDERR_SURFACELOST);
    EXPECT_EQ(Platform::CaptureDesktop().At(0, 0) & kColourBits, kKey) << "the overlay went";

    // Each surface is restored by its own call, the attached back buffer included.
    for (IDirectDrawSurface7* surface : {primary, overlay, back})
        ASSERT_EQ(surface->Restore(), DD_OK);
    // Show is repeated, so the test doesn't rely on Restore making the overlay visible. No pixels
    // are rewritten, so the red below also shows that the contents came through.
    ASSERT_EQ(Show(kKey), DD_OK);
    EXPECT_TRUE(IsRed(Platform::CaptureDesktop().At(0, 0)));
}

TEST_F(DirectDrawSurfaceTest, CapsAndFormatsFollowTheFaults)
{
    DDCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(directDraw->GetCaps(&caps, nullptr), DD_OK);
    EXPECT_TRUE(caps.dwCaps & DDCAPS_OVERLAY);
    EXPECT_TRUE(caps.dwCaps & DDCAPS_OVERLAYSTRETCH);
    EXPECT_TRUE(caps.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY);

    // The reference stays live: changes made through it reach the DirectDraw object that already
    // exists, as the second GetCaps shows.
    Platform::DirectDraw::Faults& faults = Platform::DirectDraw::ConfigureFaults();
    faults.noOverlayStretch = true;
    faults.noDestinationKey = true;
    faults.refusedFourCC = {kFourCCUYVY};
    ASSERT_EQ(directDraw->GetCaps(&caps, nullptr), DD_OK);
    EXPECT_TRUE(caps.dwCaps & DDCAPS_OVERLAY);
    EXPECT_FALSE(caps.dwCaps & DDCAPS_OVERLAYSTRETCH);
    EXPECT_FALSE(caps.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY);

    DDSURFACEDESC2 desc = OverlayChainDesc(5, 4, kFourCCUYVY);
    EXPECT_EQ(directDraw->CreateSurface(&desc, &overlay, nullptr), DDERR_INVALIDPIXELFORMAT);
    // A refused creation leaves the pointer null, so TearDown has nothing to release for it.
    EXPECT_EQ(overlay, nullptr);
    desc = OverlayChainDesc(5, 4, kFourCCYUY2);
    ASSERT_EQ(directDraw->CreateSurface(&desc, &overlay, nullptr), DD_OK);
    DDSURFACEDESC2 described{};
    described.dwSize = sizeof(described);
    ASSERT_EQ(overlay->GetSurfaceDesc(&described), DD_OK);
    // Five pixels need three two-pixel macropixels, and 3 * 4 bytes gives a pitch of 12.
    EXPECT_EQ(described.lPitch, 12) << "whole macropixels";

    faults.noOverlay = true;
    // The same description has just succeeded, so only the new fault can explain the refusal. A
    // separate pointer keeps the YUY2 chain in overlay for TearDown.
    IDirectDrawSurface7* refused = nullptr;
    EXPECT_EQ(directDraw->CreateSurface(&desc, &refused, nullptr), DDERR_NOOVERLAYHW);

    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    ASSERT_EQ(primary->GetPixelFormat(&format), DD_OK);
    EXPECT_EQ(format.dwRGBBitCount, 32u);
    EXPECT_EQ(format.dwRBitMask, 0x00FF0000u);
}

TEST_F(DirectDrawSurfaceTest, ColourFillsMemorySurfacesAndColourControlsKeepTheirValues)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    // No pixel format is flagged, so the texture takes the primary's 32-bit format, which the
    // uint32_t read below depends on.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_MIPMAPCOUNT;
    desc.dwWidth = 4;
    desc.dwHeight = 2;
    desc.dwMipMapCount = 2;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface7* texture = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(&desc, &texture, nullptr), DD_OK);
    DDBLTFX fill{};
    fill.dwSize = sizeof(fill);
    fill.dwFillColor = 0x00ABCDEF;
    ASSERT_EQ(texture->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill), DD_OK);
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof(locked);
    ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_READONLY, nullptr), DD_OK);
    EXPECT_EQ(locked.dwMipMapCount, 2u);
    // Index 7 is the last pixel of the 4 by 2 top level: row 1 * 4 + column 3, with no padding
    // between rows.
    EXPECT_EQ(static_cast<uint32_t*>(locked.lpSurface)[7], 0x00ABCDEFu);
    // One lock at a time: the second is refused while the first is held, and an unlock without a
    // lock is refused too.
    EXPECT_EQ(texture->Lock(nullptr, &locked, 0, nullptr), DDERR_SURFACEBUSY);
    ASSERT_EQ(texture->Unlock(nullptr), DD_OK);
    EXPECT_EQ(texture->Unlock(nullptr), DDERR_NOTLOCKED);
    // TearDown doesn't know this surface, and its live count would fail if the reference were
    // kept.
    texture->Release();

    DDSURFACEDESC2 chain = OverlayChainDesc(8, 8, kFourCCUYVY);
    ASSERT_EQ(directDraw->CreateSurface(&chain, &overlay, nullptr), DD_OK);
    IDirectDrawColorControl* controls = nullptr;
    ASSERT_EQ(overlay->QueryInterface(IID_IDirectDrawColorControl, reinterpret_cast<void**>(&controls)),
              S_OK);
    DDCOLORCONTROL values{};
    values.dwSize = sizeof(values);
    ASSERT_EQ(controls->GetColorControls(&values), DD_OK);
    values.dwFlags = DDCOLOR_BRIGHTNESS;
    values.lBrightness = 1234;
    // Contrast is changed without its flag, so SetColorControls has to ignore it while it takes
    // the brightness.
    values.lContrast = 1;
    ASSERT_EQ(controls->SetColorControls(&values), DD_OK);
    DDCOLORCONTROL read{};
    read.dwSize = sizeof(read);
    ASSERT_EQ(controls->GetColorControls(&read), DD_OK);
    EXPECT_EQ(read.lBrightness, 1234);
    EXPECT_NE(read.lContrast, 1) << "only the flagged member changes";
    // QueryInterface added this reference; TearDown releases only the surface pointer.
    controls->Release();
}

} // namespace
