// The wallpaper on the desktop, end to end on the gl backend: a frame of one colour
// covers the desktop through the overlay (with and without the shader) or through the
// window behind the icons; the loading screen gets there too; and every way out of
// the process gives the user's background and composition back.
#include "AllocationCounter.h"
#include "ShellTestSupport.h"
#include "WallpaperTestSupport.h"

#include "Engine/Graphics/RenderToTexture.h"
#include "Platform/ChildProcessHelper.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/Messages.h"
#include "support/ChildProcessBody.h"
#include "support/GoldenImage.h"

namespace {

using namespace WallpaperTest;

// UINT and constexpr, so the same two numbers size the monitor and serve as the default rectangle
// of DesktopShows.
constexpr UINT kWidth = 64;
constexpr UINT kHeight = 48;
constexpr uint32_t kFrameColor = 0xC82828; // 200, 40, 40
// The overlay carries studio-range YUV with U and V shared by pixel pairs.
constexpr int kYuvRounding = 4;

// Scans row by row and stops at the first pixel further off than the tolerance; first is written
// only then. Right and bottom are exclusive, and the index has no bounds check, so the caller has
// to make sure that the rectangle lies inside the capture.
bool CoveredWith(const Platform::WindowSurface& desktop, const RECT& rect, uint32_t color, int tolerance,
                 std::string& first)
{
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x) {
            // The mask drops the top byte, leaving 0xRRGGBB to compare.
            const uint32_t pixel = desktop.pixels[static_cast<size_t>(y) * desktop.width + x] & 0xFFFFFFu;
            if (TestSupport::ColorDistance(pixel, color) > tolerance) {
                // The value is printed in decimal: 0xC82828 reads 13117480 in a failure message.
                first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                        std::to_string(pixel);
                return false;
            }
        }
    return true;
}

::testing::AssertionResult DesktopShows(uint32_t color, int tolerance, RECT rect = {0, 0, kWidth, kHeight})
{
    // One capture serves both the size check and the scan, so they judge the same moment.
    const Platform::WindowSurface desktop = Platform::CaptureDesktop();
    std::string first;
    // Has to come before the scan, which would otherwise index past the captured pixels on a
    // desktop smaller than the rectangle.
    if (desktop.width < static_cast<UINT>(rect.right) || desktop.height < static_cast<UINT>(rect.bottom))
        return ::testing::AssertionFailure() << "the desktop is " << desktop.width << " x " << desktop.height;
    if (!CoveredWith(desktop, rect, color, tolerance, first))
        return ::testing::AssertionFailure() << first;
    return ::testing::AssertionSuccess();
}

// Starts from FALSE, so a query that fails without writing counts as composition off.
bool CompositionOn()
{
    BOOL on = FALSE;
    DwmIsCompositionEnabled(&on);
    return on != FALSE;
}

// Compares with what SetUserBackground put up. Composition must be on as well, so a test that
// calls this needs it on before the wallpaper starts.
void ExpectUserBackground()
{
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kUserColor);
    EXPECT_EQ(Wallpaper(), kUserWallpaper);
    EXPECT_EQ(WallpaperStyle(), kUserStyle);
    EXPECT_TRUE(CompositionOn());
}

// Changes the device configuration in place. Its callers do this after UseMonitors and before the
// application is created.
void RequireGL()
{
    Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
}

class WallpaperDesktopTest : public WallpaperFixture {
protected:
    // Without GL the base set-up is left out, yet the framework still calls TearDown, which
    // therefore has to cope with a fixture that has no application.
    void SetUp() override
    {
        if (!TestSupport::GLReadyForTest())
            return;
        WallpaperFixture::SetUp();
    }
    void TearDown() override
    {
        // Runs for the overlay tests too, though only the composition test creates a shell.
        Platform::DestroyDesktopShell();
        WallpaperFixture::TearDown();
    }

    // Composition is set before the start because the route depends on it: off gives the overlay,
    // on gives the window behind the icons. The fixture's app owns the returned application, so
    // the reference ends with it.
    ClearingApp& StartOnDesktop(bool composition)
    {
        UseMonitors({D3DAppTest::Monitor(0, 60, kWidth, kHeight)});
        RequireGL();
        DwmEnableComposition(composition ? DWM_EC_ENABLECOMPOSITION : DWM_EC_DISABLECOMPOSITION);
        ClearingApp& application = StartConfigured();
        application.SetColor(kFrameColor);
        return application;
    }
};

TEST_F(WallpaperDesktopTest, WithoutCompositionTheOverlayCoversTheDesktopFromTheSecondFrame)
{
    for (const bool shader : {true, false}) {
        SCOPED_TRACE(shader ? "shader" : "processor");
        // The text does not assemble, so the frames stay RGB and the processor converts them. It
        // has to be in place before the start, which is when the shader is made.
        if (!shader)
            Platform::OverrideResource(RT_RCDATA, "OVERLAY.PSH", "no shader");
        ClearingApp& application = StartOnDesktop(false);
        ASSERT_FALSE(application.m_bEmbeddedRoute);
        Frame(application);
        // kUserColor is a COLORREF, with red in the low byte: 0x00336699 has red 0x99, green 0x66
        // and blue 0x33, so it shows as 0x996633. No conversion touches it, hence the tolerance of
        // 0.
        EXPECT_TRUE(DesktopShows(0x996633, 0)) << "the user's colour under the first frame";
        for (int frame = 2; frame <= 3; ++frame) {
            Frame(application);
            EXPECT_TRUE(DesktopShows(kFrameColor, kYuvRounding)) << "frame " << frame;
        }
        EXPECT_FALSE(CompositionOn());
        // Gives the next pass a fresh application and clears the shader override. The SetUp after
        // the last pass is matched by the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(WallpaperDesktopTest, TheShaderFrameCarriesLumaInRedVInGreenAndUInBlue)
{
    // In the shader case 0x5BC668 holds Y = 0x5B = 91, V = 0xC6 = 198 and U = 0x68 = 104. Without
    // the shader the renderer receives the drawn colour unchanged.
    struct ColorCase {
        D3DCOLOR rgb;
        bool shader;
        uint32_t expected; // 0xRRGGBB the renderer receives
    };
    // 200, 40, 40: Y = 0.257 x 200 + 0.504 x 40 + 0.098 x 40 + 16 = 91.5,
    // V = 0.439 x 200 - 0.368 x 40 - 0.071 x 40 + 128 = 198.3, U = -0.148 x 200
    // - 0.291 x 40 + 0.439 x 40 + 128 = 104.3 (in 256ths of the full range).
    const ColorCase cases[] = {
        {0xC82828, true, 0x5BC668},
        {0xC82828, false, 0xC82828},
    };
    for (const ColorCase& test : cases) {
        SCOPED_TRACE(test.shader ? "shader" : "processor");
        if (!test.shader)
            Platform::OverrideResource(RT_RCDATA, "OVERLAY.PSH", "no shader");
        ClearingApp& application = StartOnDesktop(false);
        application.SetColor(test.rgb);
        // The spy can go in only after the start, since it replaces the active renderer of an
        // existing output and takes its size from the back buffer.
        FrameSpy& spy = Spy(application);
        Frame(application);
        // Fatal on purpose: without a present the frame would be empty and front() below
        // undefined.
        ASSERT_EQ(spy.presents, 1);
        constexpr int kRounding = 2;
        // Samples the first pixel, the one at 3072 / 2 = 1536 (row 24, column 0) and the last,
        // then compares them channel by channel so that an error in one byte cannot hide in
        // another.
        for (const uint32_t pixel : {spy.frame.front(), spy.frame[spy.frame.size() / 2], spy.frame.back()})
            for (const int shift : {16, 8, 0})
                EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF),
                            static_cast<int>((test.expected >> shift) & 0xFF), kRounding)
                    << std::hex << pixel;
        TearDown();
        SetUp();
    }
}

// One read-back a frame into the texture made at set-up: a steady frame to the
// desktop allocates nothing, also when rows have to be packed.
TEST_F(WallpaperDesktopTest, ASteadyFrameToTheDesktopAllocatesNothing)
{
    for (const UINT alignment : {0u, 256u}) {
        SCOPED_TRACE(alignment);
        UseMonitors({D3DAppTest::Monitor(0, 60, kWidth, kHeight)});
        Config().systemMemoryRowAlignment = alignment;
        RequireGL();
        DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
        ClearingApp& application = StartConfigured();
        application.SetColor(kFrameColor);
        // The key colour goes on with the second frame, so these two get the one-time work done
        // before anything is counted.
        for (int frame = 1; frame <= 2; ++frame)
            Frame(application);
        for (int frame = 3; frame <= 4; ++frame) {
            ASSERT_EQ(application.RenderFrame(), 0);
            // Read after RenderFrame, so only the hand-over to the desktop is measured and the
            // drawing of the scene is not.
            const uint64_t before = BenchSupport::AllocationCount();
            EXPECT_EQ(application.PresentToDesktop(), 0);
            EXPECT_EQ(BenchSupport::AllocationCount() - before, 0u) << "frame " << frame;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(WallpaperDesktopTest, WithCompositionTheWindowBehindTheIconsShowsTheFrame)
{
    // Comes before the start, so the icons' window tree is already there when the application
    // picks its route.
    Platform::CreateDesktopShell();
    ClearingApp& application = StartOnDesktop(true);
    ASSERT_TRUE(application.m_bEmbeddedRoute);
    EXPECT_EQ(application.m_pRenderToDesktop, nullptr) << "no overlay on this route";
    EXPECT_TRUE(application.m_bDesktopOutputReady);
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(application.m_hWnd, SW_SHOWNA);
    Frame(application);
    RECT window{};
    GetWindowRect(application.m_hWnd, &window);
    // One frame is enough here, unlike on the overlay route, and the colours must match exactly
    // because they are not turned into YUV.
    EXPECT_TRUE(DesktopShows(kFrameColor, 0, window));
    EXPECT_TRUE(CompositionOn());
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kUserColor) << "nothing keyed";
}

class WallpaperShellTest : public ShellTest::ShellFixture {
protected:
    // The user's background goes in last, because ForgetDesktop resets the desktop and would wipe
    // it.
    void SetUp() override
    {
        if (!TestSupport::GLReadyForTest())
            return;
        ShellFixture::SetUp();
        ForgetDesktop();
        SetUserBackground();
    }
    void TearDown() override
    {
        ForgetSharedBuffers();
        ShellFixture::TearDown();
        ForgetDesktop();
    }

    // The Vista version leads to the overlay route, and wallpaper mode comes from the "/w"
    // argument instead of a flag set by the test. Version, monitors and backend all have to be set
    // before Create.
    ShellTest::TestShell& StartShell()
    {
        Platform::Version::Configure() = {kVistaMajor, kVistaMinor, kVistaBuild};
        UseMonitors({D3DAppTest::Monitor(0, 60, kWidth, kHeight)});
        RequireGL();
        ShellTest::TestShell& shell = NewShell("/w");
        shell.startDeviceObjects = true;
        EXPECT_EQ(shell.Create(nullptr), 0);
        return shell;
    }

    Platform::TestClock::Scope m_Clock;
};

TEST_F(WallpaperShellTest, TheLoadingScreenReachesTheDesktop)
{
    ShellTest::TestShell& shell = StartShell();
    EXPECT_EQ(WallpaperStyle(), "2") << "the picture went up before the scene";
    // Checked before any frame is presented: the user's style and path have already given way to
    // the output's own picture.
    EXPECT_EQ(Wallpaper(), shell.m_pRenderToDesktop->Background().m_strPicturePath);
    shell.m_pLoadingPicture.reset(); // every screen is presented
    shell.m_nLoadingCount = 0;
    shell.m_nLoadingTotal = 4;
    // The key colour needs a second present, so one screen would not be enough; the clock moves on
    // by 100 before each.
    for (int item = 0; item < 3; ++item) {
        Platform::TestClock::Advance(100);
        shell.DrawLoadingScreen(1);
    }
    EXPECT_TRUE(shell.m_bKeyColorApplied);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kKey);
    EXPECT_TRUE(DesktopShows(0x000000, kYuvRounding, {0, 0, kWidth, 4}))
        << "the black top of the loading screen";
}

TEST_F(WallpaperShellTest, AfterRunTheUsersBackgroundAndCompositionAreBack)
{
    ShellTest::TestShell& shell = StartShell();
    shell.m_pLoadingPicture.reset();
    // Two frames, because the first leaves the system colour alone.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(shell.RenderFrame(), 0);
        shell.PresentFrame();
    }
    // Makes sure the desktop really was changed, or the checks after Run would pass without any
    // restore.
    ASSERT_EQ(GetSysColor(COLOR_BACKGROUND), kKey);
    ASSERT_FALSE(CompositionOn());
    // The quit message is queued before Run, so its loop finds it and ends with exit code 0.
    PostQuitMessage(0);
    EXPECT_EQ(shell.Run(), 0);
    ExpectUserBackground();
    // The shell object is still alive here, so it is Run that released the surfaces and the
    // overlay renderer, not a destructor.
    EXPECT_EQ(Platform::DirectDraw::LiveSurfaceCount(), 0u);
    EXPECT_EQ(shell.m_pRenderToDesktop->m_pOverlayRenderer, nullptr);
}

// A wallpaper that ends its process without the shell's restore, after the set-up,
// the picture and the key colour.
void KeyTheDesktopAndExit()
{
    // Runs in a child process without the fixture, so it repeats the version and monitor set-up
    // itself.
    Platform::Version::Configure() = {kVistaMajor, kVistaMinor, kVistaBuild};
    Platform::SetReferenceDeviceConfig(
        Platform::ReferenceDeviceConfig::WithMonitors({D3DAppTest::Monitor(0, 60, kWidth, kHeight)}));
    // ExitProcess does not unwind the stack, so this pointer's destructor does not run and cannot
    // do the restoring.
    auto application = std::make_unique<ClearingApp>();
    application->m_bWallpaperMode = true;
    // The exit codes tell the parent how far the child got: 3 for a failed start, 4 for a missing
    // key colour, 1 for the whole way.
    if (application->Create(nullptr) != 0)
        ExitProcess(3);
    application->m_pRenderToDesktop->Background().Apply();
    for (int frame = 0; frame < 2; ++frame) {
        application->RenderFrame();
        application->PresentFrame();
    }
    if (GetSysColor(COLOR_BACKGROUND) != kKey)
        ExitProcess(4);
    ExitProcess(1);
}

// Registered during static initialization; the name has to match the one given to StartChild.
const TestSupport::ChildProcessBody kKeyTheDesktopAndExit("KeyTheDesktopAndExit", KeyTheDesktopAndExit);

TEST_F(WallpaperShellTest, AProcessThatEndsAfterTheSetUpLeavesTheBackgroundRestored)
{
    // Switched on before the child starts, so finding it on afterwards means the child's change
    // was undone.
    DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("KeyTheDesktopAndExit");
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 1u);
    ExpectUserBackground();
}

} // namespace
