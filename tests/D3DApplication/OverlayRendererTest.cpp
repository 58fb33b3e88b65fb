// The overlay desktop renderer on the layer's DirectDraw and desktop.
#include "D3DApplication/Desktop/OverlayRenderer.h"
#include "D3DAppTestSupport.h"
#include "D3DApplication/Desktop/Overlay.h"

#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/Desktop.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Exercises the overlay renderer on the platform layer's DirectDraw and desktop, from start to
// release. The fixture paints the desktop background in the key colour, so a keyed overlay shows
// in its place; tests then present 32-bit frames and read back packed YUV bytes from the front
// surface or pixels from a captured desktop. Failure cases set a fault or remove the library
// before the start and read the log instead. DirectDraw and the desktop are shared by the whole
// process, so each test begins and ends with a reset.
constexpr DWORD kKey = 0x100010;
// Captured pixels are compared on their low 24 bits, so whatever the top byte holds cannot fail a
// test.
constexpr uint32_t kColourBits = 0x00FFFFFFu;

class OverlayRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::DirectDraw::Reset();
        Platform::Desktop::Reset();
        const INT element = COLOR_BACKGROUND;
        // 0x100010 has equal red and blue bytes, so the number is the same with red lowest, as in
        // a COLORREF, and with red highest, as in Frame's colours.
        const COLORREF key = kKey;
        ASSERT_TRUE(SetSysColors(1, &element, &key));
    }
    void TearDown() override
    {
        // The release comes before the count, since surfaces the renderer still held would be
        // counted as live. Other renderers a test makes have to be released by the test itself.
        renderer.ReleaseDirectDraw();
        EXPECT_EQ(Platform::DirectDraw::LiveSurfaceCount(), 0u);
        Platform::DirectDraw::Reset();
        Platform::Desktop::Reset();
    }

    // The four bytes of the front surface's macropixel at a pair and row.
    std::array<BYTE, 4> Shown(int pair, int row)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        std::array<BYTE, 4> bytes{};
        // A failed lock returns four zero bytes, which match none of the expected values, so the
        // calling test fails rather than passing by accident.
        if (renderer.m_pOverlay->Lock(nullptr, &desc, DDLOCK_READONLY, nullptr) != DD_OK)
            return bytes;
        // A macropixel is two pixels in four bytes, and rows are lPitch bytes apart, which may be
        // more than the visible width. Shown(1, 1) therefore reads pixels 2 and 3 of the second
        // row, at lPitch + 4.
        const BYTE* at = static_cast<const BYTE*>(desc.lpSurface) + row * desc.lPitch + pair * 4;
        std::copy(at, at + 4, bytes.begin());
        renderer.m_pOverlay->Unlock(nullptr);
        return bytes;
    }

    // A frame of one colour (0xRRGGBB) a pixel.
    static std::vector<uint32_t> Frame(int width, int height, uint32_t colour)
    {
        return std::vector<uint32_t>(static_cast<size_t>(width) * height, colour);
    }

    OverlayRenderer renderer;
};

// White after the studio-range round trip through the overlay.
bool NearWhite(uint32_t pixel)
{
    // Packed white has a luma of 233, not the full 235, and (233 - 16) x 255 / 219 is about 252.
    // The test therefore asks for nearly white instead of 255.
    constexpr uint32_t kLeast = 240;
    return ((pixel >> 16) & 0xFF) >= kLeast && ((pixel >> 8) & 0xFF) >= kLeast && (pixel & 0xFF) >= kLeast;
}

struct ColourCase {
    uint32_t rgb;
    BYTE y;
    BYTE u;
    BYTE v;
};

TEST_F(OverlayRendererTest, TheProcessorPathPacksStudioRangeYuvInTheFormatsByteOrder)
{
    // Expected values are the renderer's own rounding: white gives 233, 129, 129 where the nominal
    // studio white is 235, 128, 128. The comparison is exact, so any change in the conversion
    // arithmetic shows here.
    constexpr std::array<ColourCase, 3> kCases{{
        {0x000000, 16, 128, 128},
        {0xFFFFFF, 233, 129, 129},
        {0xFF0000, 79, 91, 239},
    }};
    ASSERT_EQ(renderer.Initialize(4, 2), S_OK);
    EXPECT_EQ(renderer.m_PixelFormat.ddpf.dwFourCC, kFourCCUYVY);
    for (const ColourCase& colour : kCases) {
        const std::vector<uint32_t> frame = Frame(4, 2, colour.rgb);
        ASSERT_EQ(renderer.Present(frame.data()), S_OK);
        // Both pixels of a pair have one colour, so their two lumas are equal. Red reads 91, 79,
        // 239, 79.
        EXPECT_EQ(Shown(1, 1), (std::array<BYTE, 4>{colour.u, colour.y, colour.v, colour.y}))
            << std::hex << colour.rgb;
    }

    // A refused "UYVY" gives a "YUY2" overlay, packed Y0, U, Y1, V.
    renderer.ReleaseDirectDraw();
    // Set only after the first half, which needs "UYVY" to be accepted.
    Platform::DirectDraw::ConfigureFaults().refusedFourCC = {kFourCCUYVY};
    OverlayRenderer fallback;
    ASSERT_EQ(fallback.Initialize(4, 2), S_OK);
    EXPECT_EQ(fallback.m_PixelFormat.ddpf.dwFourCC, kFourCCYUY2);
    const std::vector<uint32_t> red = Frame(4, 2, 0xFF0000);
    ASSERT_EQ(fallback.Present(red.data()), S_OK);
    // Shown and TearDown work on the fixture's object, so the fallback is assigned to it before
    // the bytes are read.
    renderer = fallback;
    EXPECT_EQ(Shown(0, 0), (std::array<BYTE, 4>{79, 91, 79, 239}));
}

TEST_F(OverlayRendererTest, ShaderFramesAverageBlueAndGreenWithTruncation)
{
    ASSERT_EQ(renderer.Initialize(2, 1), S_OK);
    renderer.SetShaderFrames(true);
    // Y in red, V in green, U in blue.
    const std::array<uint32_t, 2> frame{0x500A03, 0x600B06};
    ASSERT_EQ(renderer.Present(frame.data()), S_OK);
    // Two pixels share one chroma pair: U is (3 + 6) / 2 = 4 and V is (10 + 11) / 2 = 10, both cut
    // down from a half. The lumas 0x50 and 0x60 pass through unchanged.
    EXPECT_EQ(Shown(0, 0), (std::array<BYTE, 4>{4, 0x50, 10, 0x60}));
}

TEST_F(OverlayRendererTest, AnOddWidthReadsEveryRowFromItsOwnStartAndDropsTheLastColumn)
{
    ASSERT_EQ(renderer.Initialize(5, 2), S_OK);
    // Row 0 black, row 1 white: row 1 starts at 20 bytes, not at 16.
    std::vector<uint32_t> frame = Frame(5, 2, 0x000000);
    std::fill(frame.begin() + 5, frame.end(), 0xFFFFFF);
    // If row 1 were read from pixel 4, this red would be its first pixel and would spoil the white
    // expected in pair 0 of that row.
    frame[4] = 0xFF0000; // the dropped column
    ASSERT_EQ(renderer.Present(frame.data()), S_OK);
    EXPECT_EQ(Shown(0, 0), (std::array<BYTE, 4>{128, 16, 128, 16}));
    EXPECT_EQ(Shown(1, 0), (std::array<BYTE, 4>{128, 16, 128, 16}));
    EXPECT_EQ(Shown(0, 1), (std::array<BYTE, 4>{129, 233, 129, 233}));
    EXPECT_EQ(Shown(1, 1), (std::array<BYTE, 4>{129, 233, 129, 233}));
}

TEST_F(OverlayRendererTest, NothingShowsBeforeTheKeyAndLostSurfacesComeBackWithIt)
{
    const Platform::WindowSurface before = Platform::CaptureDesktop();
    ASSERT_EQ(renderer.Initialize(8, 8), S_OK);
    const std::vector<uint32_t> white = Frame(8, 8, 0xFFFFFF);
    ASSERT_EQ(renderer.Present(white.data()), S_OK);
    EXPECT_EQ(Platform::CaptureDesktop().At(0, 0) & kColourBits, kKey) << "no key colour yet";

    // The frame presented earlier becomes visible as soon as the key is set; no second Present is
    // needed.
    ASSERT_EQ(renderer.SetKeyColor(kKey), DD_OK);
    EXPECT_TRUE(NearWhite(Platform::CaptureDesktop().At(before.width / 2, 0)));

    Platform::DirectDraw::LoseSurfaces();
    EXPECT_EQ(Platform::CaptureDesktop().At(0, 0) & kColourBits, kKey) << "hidden while lost";
    // One Present has to restore both surfaces and apply the key again, because the test does not
    // call SetKeyColor a second time.
    ASSERT_EQ(renderer.Present(white.data()), S_OK);
    EXPECT_EQ(renderer.m_pOverlay->IsLost(), DD_OK);
    EXPECT_EQ(renderer.m_pBack->IsLost(), DD_OK);
    EXPECT_TRUE(NearWhite(Platform::CaptureDesktop().At(0, 0))) << "shown again with the key";
}

TEST_F(OverlayRendererTest, AnAdapterWithoutDestinationKeysFailsTheStartWithItsCaps)
{
    Platform::DirectDraw::ConfigureFaults().noDestinationKey = true;
    D3DAppTest::LogWatch log;
    EXPECT_EQ(renderer.Initialize(8, 8), E_FAIL);
    EXPECT_FALSE(renderer.IsInitialized());
    const std::string text = log.NewText();
    const char* const kLines[] = {"Initializing overlay desktop renderer.\n",
                                  "Direct draw initialized correctly.\n",
                                  "Bad overlay caps.\n",
                                  "Overlay.Enabled (true).\n",
                                  "Overlay.Stretch(true).\n",
                                  "Overlay.DestCKey(false).\n"};
    size_t at = 0;
    for (const char* line : kLines) {
        // Each search starts at the previous match, which checks the order too. After a miss the
        // position is npos, so the later lines fail as well.
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << line;
    }
    EXPECT_EQ(text.find("Overlay initialized correctly."), std::string::npos);

    // Neither overlay format.
    Platform::DirectDraw::Reset();
    Platform::DirectDraw::ConfigureFaults().refusedFourCC = {kFourCCUYVY, kFourCCYUY2};
    OverlayRenderer without;
    D3DAppTest::LogWatch formats;
    EXPECT_EQ(without.Initialize(8, 8), E_FAIL);
    EXPECT_NE(formats.NewText().find("Error while creating overlay no overlay formats support.\n"),
              std::string::npos);
    EXPECT_NE(formats.NewText().find("Failed to create overaly.\n"), std::string::npos);
    // TearDown releases only the fixture's renderer, so this one is released here, before the
    // surfaces are counted.
    without.ReleaseDirectDraw();
}

TEST_F(OverlayRendererTest, WithoutTheLibraryDirectDrawIsNotOpened)
{
    Platform::UnregisterModule("ddraw");
    D3DAppTest::LogWatch log;
    COverlay overlay;
    EXPECT_EQ(overlay.InitDirectDraw(), E_FAIL);
    EXPECT_NE(log.NewText().find("Error at COverlay::InitDirectDraw failed to load DDRAW.DLL\n"),
              std::string::npos);

    // The reset makes the library available again, and the same COverlay can then start after its
    // earlier failure.
    Platform::DirectDraw::Reset();
    ASSERT_EQ(overlay.InitDirectDraw(), DD_OK);
    EXPECT_EQ(overlay.m_PixelFormat.nBytesPerPixel, 4);
    // The renderer's Initialize logs this line; InitDirectDraw called on its own does not.
    EXPECT_EQ(log.NewText().find("Direct draw initialized correctly."), std::string::npos)
        << "no line of success";
    overlay.ReleaseDirectDraw();
}

} // namespace
