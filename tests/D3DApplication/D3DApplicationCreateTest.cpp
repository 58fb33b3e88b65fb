// Start-up from a constructed application to a running device: the frame-rate
// limit, the monitor choice, the wallpaper routes and the power countdowns.
#include "StartupTestSupport.h"

#include "Engine/D3DApplication/SystemHelpers.h"
#include "Platform/Win32/SystemInfo.h"
#include "Platform/Windows/Input.h"

#include <string>

namespace {

using D3DAppTest::LogWatch;
using D3DAppTest::Monitor;
using D3DAppTest::StartupApp;
using D3DAppTest::StartupFixture;

// Runs Create on a scripted machine and checks the state it leaves behind: windows, device,
// frame-rate limit, power countdowns and log lines. Each test first sets the monitors, system
// version, composition, power data and application fields it needs, because Create reads them
// while it runs. Wallpaper mode branches into an embedded route and a hidden-window route, and the
// tests steer between them through the version and composition settings. Tests that loop over
// cases call TearDown and SetUp themselves so that every case starts with a new application.
class CreateTest : public StartupFixture {};

TEST_F(CreateTest, AScreensaverStartsWithAWindowADeviceAndTheClockRunning)
{
    StartupApp& application = NewApp();
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);

    EXPECT_TRUE(application.m_bReady);
    EXPECT_TRUE(application.m_bActive);
    ASSERT_NE(application.m_hWnd, nullptr);
    EXPECT_EQ(application.m_hWndFocus, application.m_hWnd);
    EXPECT_EQ(application.m_Monitors[0].hWnd, application.m_hWnd);
    EXPECT_EQ(application.m_dwWindowStyle, WS_POPUP | WS_VISIBLE);
    RECT client{};
    GetClientRect(application.m_hWnd, &client);
    EXPECT_EQ(client.right, 400) << "a windowed device gets the creation size";
    EXPECT_EQ(client.bottom, 300);
    ASSERT_NE(application.m_pd3dDevice, nullptr);
    EXPECT_EQ(application.initCalls, 1);
    EXPECT_TRUE(application.sawDeviceManager) << "the device manager has the device before the scene loads";
    EXPECT_TRUE(CApplicationClock::GetInstance().IsRunning());
    // The numbers are the monitor's left, right, top and bottom edges and its refresh rate.
    EXPECT_NE(log.NewText().find("Monitor 0 found. l: 0 r: 1280 t: 0 b: 720 60 Hz\n"), std::string::npos);

    // Starts as FALSE, so a TRUE below can only have come from the system call.
    BOOL running = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_TRUE(running) << "the system knows a screensaver runs";
}

TEST_F(CreateTest, TheFrameRateLimitHalvesTheRefreshRateFamily)
{
    struct Case {
        UINT refresh;
        float limit;
    };
    // Rates of 50, 75 and 100 Hz give 25 frames per second, and the others give 30. The limit is
    // exactly half only for 50 and 60 Hz: 75 Hz gives a third, and 59 and 144 Hz simply get 30.
    for (const Case c : {Case{50, 25.0f}, Case{75, 25.0f}, Case{100, 25.0f}, Case{60, 30.0f}, Case{59, 30.0f},
                         Case{144, 30.0f}}) {
        UseMonitors({Monitor(0, c.refresh)});
        StartupApp& application = NewApp();
        ASSERT_EQ(application.Create(nullptr), 0);
        EXPECT_EQ(application.m_fFrameRateLimit, c.limit) << c.refresh << " Hz";
        EXPECT_EQ(application.m_fRefreshRate, static_cast<float>(c.refresh));
        // Create needs a fresh application for each case. The last SetUp is matched by the
        // TearDown that the test framework runs after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(CreateTest, ACurrentMonitorBeyondTheMonitorsFallsBackToTheFirst)
{
    UseMonitors({Monitor(0), Monitor(1280)});
    StartupApp& application = NewApp();
    // Two monitors allow the indexes 0 and 1, so 3 is out of range and must become 0 instead of
    // being used on the monitor array.
    application.m_dwCurrentMonitor = 3;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_dwCurrentMonitor, 0u);
    EXPECT_EQ(application.m_Monitors[0].hWnd, application.m_hWnd);
    EXPECT_NE(application.m_Monitors[1].hWnd, nullptr) << "black screens cover the other monitor";
    EXPECT_NE(application.m_Monitors[1].hWnd, application.m_hWnd);
}

TEST_F(CreateTest, TheSecondMonitorCanBeTheMainOne)
{
    UseMonitors({Monitor(0), Monitor(1280, 75)});
    StartupApp& application = NewApp();
    application.m_dwCurrentMonitor = 1;
    // Full screen is needed for the bounds check below, since a windowed device gets the 400 by
    // 300 creation size instead.
    application.windowed = FALSE;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_Monitors[1].hWnd, application.m_hWnd);
    // The limit follows the chosen monitor: 25 comes from the second one's 75 Hz.
    EXPECT_EQ(application.m_fFrameRateLimit, 25.0f);
    RECT bounds{};
    GetWindowRect(application.m_hWnd, &bounds);
    EXPECT_EQ(bounds.left, 1280) << "a full-screen window covers its monitor";
    // The monitor starts at 1280 and is 1280 wide, so its right edge is 2560.
    EXPECT_EQ(bounds.right, 2560);
}

// Idle time runs off the countdowns; the power line decides the policy's column.
TEST_F(CreateTest, TheCountdownsStartFromThePolicyOfThePowerLineMinusTheIdleTime)
{
    struct Case {
        BYTE acLine;
        int monitorOff;
        int sleep;
    };
    // An AC line status of 1 means mains power and 0 means battery. The value 255 means unknown
    // and is treated like mains, so it expects the longer timeouts.
    for (const Case c : {Case{1, 600, 1800}, Case{255, 600, 1800}, Case{0, 300, 900}}) {
        Platform::TestClock::Scope clock(1000000);
        // The clock stands at 1000000 ms and the last input came 120000 ms earlier, so the user
        // has been idle for 120 seconds when Create runs.
        Platform::Input::SetLastInputTick(1000000 - 120000);
        Platform::Power::Configure().acLineStatus = c.acLine;
        StartupApp& application = NewApp();
        LogWatch log;
        ASSERT_EQ(application.Create(nullptr), 0);
        EXPECT_EQ(application.m_nMonitorOffTimeout, c.monitorOff) << "AC line " << int(c.acLine);
        EXPECT_EQ(application.m_nSleepTimeout, c.sleep);
        // The timeout keeps the policy's full value and only the countdown loses the idle time. On
        // mains power that leaves 600 - 120 = 480 and 1800 - 120 = 1680 seconds, on battery 180
        // and 780.
        EXPECT_FLOAT_EQ(application.m_fMonitorOffCountdown, c.monitorOff - 120.0f);
        EXPECT_FLOAT_EQ(application.m_fSleepCountdown, c.sleep - 120.0f);
        EXPECT_NE(log.NewText().find("PM: ACLineStatus: " + std::to_string(c.acLine) + "\n"),
                  std::string::npos);
        EXPECT_NE(log.NewText().find("PM: current idle timeout: 120.000000\n"), std::string::npos);
        TearDown();
        SetUp();
    }
}

TEST_F(CreateTest, WithoutPoliciesTheDisplayTimeoutOfTheSystemParametersCounts)
{
    Platform::TestClock::Scope clock(1000000);
    Platform::Input::SetLastInputTick(1000000 - 120000);
    Platform::Power::Configure().policiesAvailable = false;
    // With no policy to read, this value becomes the monitor timeout, and the idle time is taken
    // off it in the same way: 600 - 120 = 480.
    Platform::SetPowerOffTimeout(600);
    StartupApp& application = NewApp();
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_nMonitorOffTimeout, 600);
    EXPECT_FLOAT_EQ(application.m_fMonitorOffCountdown, 480.0f);
    EXPECT_NE(log.NewText().find("PM: GetCurrentPowerPolicies call failed!"), std::string::npos);
}

TEST_F(CreateTest, DisabledMonitorSleepStopsTheMonitorCountdown)
{
    StartupApp& application = NewApp();
    application.m_bDisableMonitorSleep = TRUE;
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_nMonitorOffTimeout, 0);
    // The countdown is exactly 0, so no idle time is subtracted from a disabled timeout; that
    // would make it negative.
    EXPECT_EQ(application.m_fMonitorOffCountdown, 0.0f);
    EXPECT_NE(log.NewText().find("PM: Disabling monitor sleep mode\n"), std::string::npos);
}

TEST_F(CreateTest, ARefusedConfigurationReleasesDirect3DAndFails)
{
    StartupApp& application = NewApp();
    // The refusal comes after Direct3D was created but before there is a device, so Create has to
    // undo the first step itself.
    application.configureResult = E_FAIL;
    LogWatch log;
    EXPECT_EQ(application.Create(nullptr), E_FAIL);
    // The pointer must be cleared as well as released, or later clean-up code that tests it for
    // null would release the object again.
    EXPECT_EQ(application.m_pD3D, nullptr);
    EXPECT_EQ(application.m_pd3dDevice, nullptr);
    EXPECT_FALSE(application.m_bReady);
    EXPECT_NE(log.NewText().find("Error in "), std::string::npos);
}

// Wallpaper mode: behind the icons where the shell allows it, else a hidden window
// on the first monitor.
TEST_F(CreateTest, WallpaperOnWindows7WithCompositionTakesTheEmbeddedRoute)
{
    // Version 6.1 is Windows 7, the first one that IsWindows7OrLater accepts.
    Platform::Version::Configure() = {6, 1, 7601};
    UseMonitors({Monitor(0), Monitor(1280)});
    StartupApp& application = NewApp();
    application.m_bWallpaperMode = true;
    application.m_dwCurrentMonitor = 1;
    EXPECT_EQ(application.Create(nullptr), E_FAIL) << "no program manager to host the window";
    // Create fails on this machine, so the flag is what proves which route was taken.
    EXPECT_TRUE(application.m_bEmbeddedRoute);
    // The embedded route keeps the chosen monitor, whereas the hidden-window route below moves to
    // the first.
    EXPECT_EQ(application.m_dwCurrentMonitor, 1u);
    EXPECT_FALSE(application.m_bBlackScreens);
    // The count is asserted first because the next check reads entry 0.
    ASSERT_EQ(Platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(Platform::RecordedMessageBoxes()[0].text.find("Could not initialize wallpaper mode."),
              std::string::npos);
}

TEST_F(CreateTest, WallpaperWithoutCompositionTakesTheHiddenWindowOnTheFirstMonitor)
{
    // Turning composition off is enough to rule out the embedded route.
    DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    UseMonitors({Monitor(0), Monitor(1280)});
    StartupApp& application = NewApp();
    application.m_bWallpaperMode = true;
    application.m_dwCurrentMonitor = 1;
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_FALSE(application.m_bEmbeddedRoute);
    // The choice of monitor 1 is overridden, because this route uses the first monitor only.
    EXPECT_EQ(application.m_dwCurrentMonitor, 0u);
    EXPECT_FALSE(IsWindowVisible(application.m_hWnd));
    EXPECT_EQ(application.m_Monitors[1].hWnd, nullptr) << "no black screens behind a wallpaper";
    EXPECT_NE(application.m_hPowerNotify, nullptr);
    EXPECT_NE(log.NewText().find("Register power setting notifications SUCCESSFUL\n"), std::string::npos);
    // Starts as TRUE, so a FALSE below has to come from the system call.
    BOOL running = TRUE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_FALSE(running) << "a wallpaper is no screensaver";
}

TEST_F(CreateTest, WithoutPowerNotificationsTheWallpaperPollsTheMonitorDevice)
{
    DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    // Registration is made to fail, which sends Create to its second way of following the
    // monitor's power state: a handle to the monitor device.
    Platform::Power::Configure().notificationsAvailable = false;
    StartupApp& application = NewApp();
    application.m_bWallpaperMode = true;
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_EQ(application.m_hPowerNotify, nullptr);
    EXPECT_NE(application.m_hMonitorDevice, nullptr);
    // Opening a device reports failure with INVALID_HANDLE_VALUE, not null, so the null check
    // alone would let a failed open pass.
    EXPECT_NE(application.m_hMonitorDevice, INVALID_HANDLE_VALUE);
    EXPECT_NE(log.NewText().find("Register power setting notifications FAILED\n"), std::string::npos);
    EXPECT_NE(log.NewText().find("Get monitor device handle SUCCESSFUL\n"), std::string::npos);
}

TEST(SystemHelpersTest, AnswerFromTheReportedSystem)
{
    Platform::Version::Configure() = {6, 0, 6002};
    EXPECT_FALSE(IsWindows7OrLater());
    Platform::Version::Configure() = {6, 1, 7601};
    EXPECT_TRUE(IsWindows7OrLater());
    // This test has no fixture to restore the scripted version, so it does so itself.
    Platform::Version::Reset();

    // Composition is switched on first, since the answers below depend on the state they start
    // from.
    DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
    EXPECT_TRUE(IsDwmCompositionEnabled());
    // The result tells whether the state was changed, not whether composition is on: asking for
    // "on" twice gives false, and switching it off gives true.
    EXPECT_FALSE(SetDwmComposition(true)) << "already on";
    EXPECT_TRUE(SetDwmComposition(false));
    EXPECT_FALSE(IsDwmCompositionEnabled());
    DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);

    SYSTEM_INFO native{};
    // The native call reports the real processor even to a 32-bit process on 64-bit Windows, where
    // GetSystemInfo would describe the emulated one.
    GetNativeSystemInfo(&native);
    EXPECT_EQ(Is64BitArchitecture(), native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64);
}

} // namespace
