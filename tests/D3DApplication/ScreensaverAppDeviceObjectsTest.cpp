// The shell's device-object start: the widescreen-emulation viewport, gamma, texture
// size, the frame-rate limit and the hot keys it registers.
#include "ShellTestSupport.h"

#include "Engine/D3DApplication/MessageList.h"
#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Messages.h"

#include <cmath>
#include <vector>

namespace {

using D3DAppTest::LogWatch;
using ShellTest::ShellFixture;
using ShellTest::TestShell;

// Checks what the shell sets up when its device objects start: viewports, gamma ramp, texture
// size, frame-rate limit, hot keys and depth bias. Each test writes its settings and maker flags
// first, since they are read during the start, then creates a shell on one monitor with the
// device-object start switched on and reads the resulting fields and key list. Tests that go
// through several cases close the shell's objects or rebuild the fixture between them, so a
// setting left out in one case is truly absent.
class ScreensaverDeviceObjectsTest : public ShellFixture {
protected:
    // A shell started full screen on one monitor of that size, its own start included.
    TestShell& StartedShell(UINT width, UINT height, const char* commandLine = "")
    {
        UseMonitors({D3DAppTest::Monitor(0, 60, width, height)});
        SetSetting("UseDesktopRes", "2: 1");
        TestShell& shell = NewShell(commandLine);
        // Create runs the device-object start only when this is set beforehand; the tests that
        // call NewShell directly set it themselves.
        shell.startDeviceObjects = true;
        EXPECT_EQ(shell.Create(nullptr), 0);
        return shell;
    }

    static bool HasHotKey(const CScreensaverApp& shell, DWORD key)
    {
        for (const HotKeyEntry& entry : shell.m_HotKeys)
            if (entry.keyCode == key)
                return true;
        return false;
    }
};

TEST_F(ScreensaverDeviceObjectsTest, ViewportsAndMonitorAspectFollowTheScreenAndTheSettings)
{
    struct Case {
        UINT width, height;
        const char* widescreenMode; // nullptr: not set
        const char* monitorAspect;
        bool emulation, ultraWide, wideMonitor;
        float monitorAspectRatio;
        D3DVIEWPORT9 emulated;
    };
    // The emulated picture is centred, with equal bars on both sides. Case one is 1080 x 1.6 =
    // 1728 wide, leaving (1920 - 1728) / 2 = 96 at the left. Case two is 1280 / 1.6 = 800 high,
    // leaving (1024 - 800) / 2 = 112 at the top. Case three is 1080 x 32 / 9 = 3840 wide, leaving
    // (5760 - 3840) / 2 = 960.
    const Case cases[] = {
        {1920, 1080, nullptr, "2: 2", false, false, true, 16.0f / 9.0f, {96, 0, 1728, 1080, 0.0f, 1.0f}},
        {1280, 1024, "2: 1", "2: 0", true, false, false, 1.6f, {0, 112, 1280, 800, 0.0f, 1.0f}},
        // The built-in "MonitorAspectRatio" 4 reads the 16:3 mode: square pixels.
        {5760, 1080, nullptr, nullptr, false, true, true, 32.0f / 9.0f, {960, 0, 3840, 1080, 0.0f, 1.0f}},
        // A 5:4 monitor setting on that screen asks for more than its width: the whole screen.
        {5760, 1080, nullptr, "2: 0", false, true, false, 32.0f / 9.0f, {0, 0, 5760, 1080, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // A null leaves the setting unwritten, so the built-in default is what gets tested.
        if (c.widescreenMode != nullptr)
            SetSetting("WidescreenMode", c.widescreenMode);
        if (c.monitorAspect != nullptr)
            SetSetting("MonitorAspectRatio", c.monitorAspect);
        TestShell& shell = StartedShell(c.width, c.height);
        EXPECT_EQ(shell.m_FullViewport.Width, c.width);
        EXPECT_EQ(shell.m_FullViewport.Height, c.height);
        EXPECT_EQ(shell.m_bWidescreenEmulation, c.emulation);
        EXPECT_EQ(shell.m_bUltraWide, c.ultraWide);
        EXPECT_EQ(shell.m_bWideMonitor, c.wideMonitor);
        EXPECT_FLOAT_EQ(shell.m_fMonitorAspect, c.monitorAspectRatio);
        EXPECT_EQ(shell.m_EmulationViewport.X, c.emulated.X);
        EXPECT_EQ(shell.m_EmulationViewport.Y, c.emulated.Y);
        EXPECT_EQ(shell.m_EmulationViewport.Width, c.emulated.Width);
        EXPECT_EQ(shell.m_EmulationViewport.Height, c.emulated.Height);
        // The key follows the monitor setting and not the resolution: the last case has a 16:3
        // screen, but its 5:4 setting makes the monitor count as not wide, and W is there.
        EXPECT_EQ(HasHotKey(shell, 'W'), !c.wideMonitor);
        ShellTest::CloseShellObjects(shell);
        TearDown();
        SetUp();
    }
}

TEST_F(ScreensaverDeviceObjectsTest, GammaControlKeepsScalesOrBendsTheRamp)
{
    // Entry 128 of the red channel after the start, and the shell's gamma.
    const auto redEntryAfter = [this](const char* control) {
        SetSetting("GammaControl", control);
        UseMonitors({D3DAppTest::Monitor(0, 60, 1280, 720)});
        SetSetting("UseDesktopRes", "2: 1");
        TestShell& shell = NewShell();
        shell.startDeviceObjects = true;
        EXPECT_EQ(shell.Create(nullptr), 0);
        D3DGAMMARAMP ramp{};
        shell.m_pd3dDevice->GetGammaRamp(0, &ramp);
        // An entry in the middle of the ramp, where scaling and bending give clearly different
        // values.
        const WORD after = ramp.red[128];
        return std::pair<WORD, float>(after, shell.m_fGamma);
    };
    const auto [neutral, neutralGamma] = redEntryAfter("2: 50");
    // The three calls fix the mapping: gamma is 0.5 + setting / 100, so 50 gives 1.0, 0 gives 0.5
    // and 100 gives 1.5.
    EXPECT_FLOAT_EQ(neutralGamma, 1.0f);
    // The identity ramp in 16 bits: entry i is i x 257 (or i x 256 on the 8-bit scale).
    EXPECT_GE(neutral, 128 * 256);
    TearDown();
    SetUp();
    const auto [dark, darkGamma] = redEntryAfter("2: 0");
    EXPECT_FLOAT_EQ(darkGamma, 0.5f);
    // Below 1 the ramp is scaled in a straight line: 32768 x 0.5 = 16384.
    EXPECT_EQ(dark, 128 * 256 / 2);
    TearDown();
    SetUp();
    const auto [bright, brightGamma] = redEntryAfter("2: 100");
    EXPECT_FLOAT_EQ(brightGamma, 1.5f);
    // Above 1 the ramp is bent by a power and not scaled: 65535 x (32768 / 65535) ^ (1 / 1.5) is
    // 41284 after truncation, where scaling would give 49152. The power keeps the top entry at
    // 65535, so nothing overflows a WORD.
    EXPECT_EQ(bright, static_cast<WORD>(65535.0 * std::pow(128.0 * 256.0 / 65535.0, 1.0 / 1.5)));
}

TEST_F(ScreensaverDeviceObjectsTest, GraphicsQualityDecidesTheTextureSizeBeforeHighQualityTextures)
{
    // The two settings disagree on purpose: quality 1 has to win over the request for high-quality
    // textures.
    SetSetting("GraphicsQuality", "2: 1");
    SetSetting("HighQualityTextures", "2: 1");
    TestShell& shell = StartedShell(1280, 720);
    EXPECT_FALSE(shell.m_bFullSizeTextures);
    UINT width = 256, height = 128;
    // The size is passed by reference and changed in place; the width is halved from 256 to 128.
    shell.ModifyTextureSize("bark.dds", width, height);
    EXPECT_EQ(width, 128u);
}

TEST_F(ScreensaverDeviceObjectsTest, CustomFrameRateLimitTakesALeadingNumberAndIgnoresAnythingElse)
{
    struct Case {
        const char* text;
        const char* commandLine;
        float limit; // < 0: the limit Create chose
    };
    // Zero and negative numbers give the monitor's 60 Hz, and " 25 fps" is read as 25 past the
    // blank and the trailing text. Text without a number, an empty text and 99999999999, which is
    // too large for a 32-bit integer, leave the limit as it was.
    const Case cases[] = {
        {"0", "", 60.0f},   {" 25 fps", "", 25.0f},     {"-3", "", 60.0f},
        {"abc", "", -1.0f}, {"99999999999", "", -1.0f}, {"", "", -1.0f},
    };
    UseMonitors({D3DAppTest::Monitor(0, 60, 1280, 720)});
    // This shell is created without the device-object start, so its limit is the one Create chose
    // before any custom value is read. It is the yardstick for the cases marked -1.
    TestShell& reference = NewShell();
    ASSERT_EQ(reference.Create(nullptr), 0);
    const float chosen = reference.m_fFrameRateLimit;
    ShellTest::CloseShellObjects(reference);
    TearDown();
    SetUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.commandLine);
        SetMakerFlag("CustomFPSLimit", c.text);
        TestShell& shell = StartedShell(1280, 720, c.commandLine);
        EXPECT_FLOAT_EQ(shell.m_fFrameRateLimit, c.limit < 0.0f ? chosen : c.limit);
        ShellTest::CloseShellObjects(shell);
        TearDown();
        SetUp();
    }
}

TEST_F(ScreensaverDeviceObjectsTest, ARefreshRateLimitOnADisplayOfUnknownRateShowsFrames)
{
    // A display that reports 0 Hz: "0" asks for its rate, which is not known.
    SetMakerFlag("CustomFPSLimit", "0");
    UseMonitors({D3DAppTest::Monitor(0, 0, 1280, 720)});
    SetSetting("UseDesktopRes", "2: 1");
    TestShell& shell = NewShell();
    shell.startDeviceObjects = true;
    ASSERT_EQ(shell.Create(nullptr), 0);
    ASSERT_EQ(shell.m_fRefreshRate, 0.0f);
    // With the rate unknown, 60 is used; a limit of 0 would give no frame interval to wait for.
    EXPECT_FLOAT_EQ(shell.m_fFrameRateLimit, 60.0f);
    Platform::TestClock::Scope clock;
    // The first call only notes the time and reports no frame, so the interval is counted from
    // here.
    EXPECT_FALSE(shell.IsFrameDue()) << "the limiter starts now";
    // 1000 / 60 is about 16.7 ms, so 17 is the first whole millisecond at which a frame is due.
    Platform::TestClock::Advance(17);
    EXPECT_TRUE(shell.IsFrameDue()) << "a frame every 1/60 s";
}

TEST_F(ScreensaverDeviceObjectsTest, WallpaperModeReadsNoFrameRateLimitAndHasNoSettingsKey)
{
    DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    // Outside wallpaper mode "0" would set the limit to the refresh rate, so a limit that differs
    // from it shows that the flag was not read.
    SetMakerFlag("CustomFPSLimit", "0");
    LogWatch log;
    TestShell& shell = StartedShell(1280, 720, "/w");
    ASSERT_TRUE(shell.m_bWallpaperMode) << log.NewText();
    EXPECT_NE(shell.m_fFrameRateLimit, shell.m_fRefreshRate);
    EXPECT_FALSE(HasHotKey(shell, 'S'));
}

TEST_F(ScreensaverDeviceObjectsTest, HotKeysOfA4To3MonitorWithTheirHelpTexts)
{
    SetMakerFlag("EnableShowFPS", "1");
    SetMakerFlag("EnableVideoRecording", "1 ");
    TestShell& shell = StartedShell(1024, 768);
    struct Expected {
        DWORD key;
        const char* name;
        const char* help;
    };
    const Expected expected[] = {
        {VK_F1, "F1", "- Help"},       {'W', "W", "- Widescreen emulation"},
        {'F', "F", "- Show FPS"},      {'M', "M", "- Mute"},
        {'P', "P", "- Take a screenshot to My Pictures"},
        {'S', "S", "- Open settings"},
    };
    // The size is checked with an ASSERT first, so the loop below cannot index past the end of the
    // key list.
    ASSERT_EQ(shell.m_HotKeys.size(), std::size(expected)) << "no F9 for \"1 \"";
    for (size_t i = 0; i < std::size(expected); ++i) {
        const HotKeyEntry& entry = shell.m_HotKeys[i];
        // Compared position by position, so the order in which the keys are registered is part of
        // the test.
        EXPECT_EQ(entry.keyCode, expected[i].key);
        EXPECT_EQ(entry.message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(entry.keyName, expected[i].name);
        EXPECT_EQ(entry.helpText, expected[i].help);
        // The argument repeats the key code; it is the same value the action is called with for F1
        // below.
        EXPECT_EQ(entry.argument, expected[i].key);
        ASSERT_TRUE(entry.action);
    }
    EXPECT_TRUE(shell.m_HotKeys[0].action(VK_F1)) << "F1 shows the help";
}

TEST_F(ScreensaverDeviceObjectsTest, VideoRecordingKeyOnlyForExactlyOne)
{
    SetMakerFlag("EnableVideoRecording", "1");
    TestShell& shell = StartedShell(1280, 720);
    // Together with the "1 " of the previous test this shows that the flag is compared exactly and
    // not read as a number.
    EXPECT_TRUE(HasHotKey(shell, VK_F9));
    EXPECT_FALSE(HasHotKey(shell, 'F')) << "the frame-rate key needs \"EnableShowFPS\"";
}

TEST_F(ScreensaverDeviceObjectsTest, TheStartEndsWithTheSplashTargetAndTheDesktopWatchOff)
{
    TestShell& shell = StartedShell(1280, 720);
    // An ASSERT, because the pointer is used on the next line.
    ASSERT_NE(shell.m_pLoadingPicture, nullptr);
    EXPECT_TRUE(shell.m_pLoadingPicture->IsInitialised());
    EXPECT_NE(shell.m_pDeviceManager, nullptr);
    EXPECT_EQ(shell.m_hDesktopKeyEvent, nullptr);
    EXPECT_EQ(shell.m_hDesktopKey, nullptr);
    // The text object points at the shell's own font and has no copy, so the font has to outlive
    // its use there.
    EXPECT_EQ(shell.m_Text.GetFont(), &shell.m_Font);
    EXPECT_GT(shell.m_fDefaultTextScale, 0.0f);
}

TEST_F(ScreensaverDeviceObjectsTest, TheDepthBiasTakesTheTuningValueAtOnceAndFollowsItsChanges)
{
    // An unlikely value put in before the start, so the check below can see that the start itself
    // replaces it.
    SetMultipassDepthBias(0.001f);
    TestShell& shell = StartedShell(1280, 720);
    EXPECT_FLOAT_EQ(GetMultipassDepthBias(), -0.00001f) << "the registered default replaces 0.001";
    *shell.m_Tuning.GetValuePtr("MultipassDepthBias") = -0.0002f;
    // The line above writes the value through a pointer; this call is what passes the change on to
    // whoever follows the parameter.
    shell.m_Tuning.NotifyChange("MultipassDepthBias", -0.0002f);
    EXPECT_FLOAT_EQ(GetMultipassDepthBias(), -0.0002f);
    // The bias is held outside the shell and outlasts it, so the test does not leave its -0.0002
    // to later tests in the process.
    SetMultipassDepthBias(0.001f);
}

} // namespace
