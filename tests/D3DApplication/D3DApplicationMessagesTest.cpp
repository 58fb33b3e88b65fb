// The window messages of the framework: input as activity, the monitor power
// Windows reports, the embedded wallpaper window and the close sequence.
#include "StartupTestSupport.h"

#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Windows/Input.h"
#include "Platform/Windows/Messages.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using D3DAppTest::LogWatch;
using D3DAppTest::StartupApp;
using D3DAppTest::StartupFixture;

// The tests and the application meet at these events by name alone, so the text has to match the
// application's exactly.
constexpr const char* kStartEventName = "Tarnwick screensaver manager event start timer";
constexpr const char* kRestartEventName = "Tarnwick screensaver manager event restart timer";

// Messages are noted and then passed to the real MsgProc, so the framework's handling stays under
// test. The power hook is noted and goes no further.
class MessageApp : public StartupApp {
public:
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER)
            userMessages.push_back(wParam);
        return CD3DApplication::MsgProc(window, message, wParam, lParam);
    }
    void OnMonitorPowerChanged(bool on) override { powerChanges.push_back(on); }
    std::vector<WPARAM> userMessages;
    std::vector<bool> powerChanges;
};

// Packs a point as mouse messages carry it, with x in the low and y in the high 16 bits. Masking
// first keeps a negative x out of the upper half: (-3, 20) becomes 0x0014FFFD.
LPARAM Position(int x, int y)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// A PBT_POWERSETTINGCHANGE record for the monitor's state.
struct MonitorPowerSetting {
    explicit MonitorPowerSetting(DWORD on)
    {
        setting.PowerSetting = GUID_MONITOR_POWER_ON;
        setting.DataLength = sizeof(DWORD);
        std::memcpy(setting.Data, &on, sizeof(on));
    }
    // The result points into this object, which therefore has to live until MsgProc returns.
    LPARAM AsLParam() { return reinterpret_cast<LPARAM>(&setting); }
    // The Data member of the Windows structure is declared with a single byte, but a DWORD is
    // stored there. The byte array makes the union large enough for the copy in the constructor.
    union {
        POWERBROADCAST_SETTING setting;
        unsigned char bytes[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)];
    };
};

class MessagesTest : public StartupFixture {
protected:
    void TearDown() override
    {
        for (HANDLE event : events)
            CloseHandle(event);
        StartupFixture::TearDown();
    }

    // The timeouts are set after Create and differ from each other, so a countdown put back to 600
    // or 1800 shows which timeout it came from.
    MessageApp& StartedApp()
    {
        auto created = std::make_unique<MessageApp>();
        MessageApp& result = *created;
        app = std::move(created);
        EXPECT_EQ(result.Create(nullptr), 0);
        result.m_nMonitorOffTimeout = 600;
        result.m_nSleepTimeout = 1800;
        return result;
    }

    // Creates an auto-reset event that starts unsignalled. The fixture keeps the handle and closes
    // it in TearDown, so tests must not close it themselves.
    HANDLE ManagerEvent(const char* name)
    {
        events.push_back(CreateEventA(nullptr, FALSE, FALSE, name));
        return events.back();
    }

    // A wait of 0 ms asks for the state without blocking. On an auto-reset event a successful wait
    // also takes the signal, so asking a second time gives false.
    static bool Signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

    Platform::TestClock::Scope clock{1000};
    std::vector<HANDLE> events;
};

TEST_F(MessagesTest, OnlyAMouseThatMovedCountsAsActivity)
{
    MessageApp& application = StartedApp();
    HWND window = application.m_hWnd;
    const auto countdownsReset = [&] {
        return application.m_fMonitorOffCountdown == 600.0f && application.m_fSleepCountdown == 1800.0f;
    };
    // 5 matches neither timeout, so a countdown that was reset can't be mistaken for one left
    // alone.
    application.m_fMonitorOffCountdown = application.m_fSleepCountdown = 5.0f;
    application.MsgProc(window, WM_MOUSEMOVE, 0, Position(10, 20));
    EXPECT_FALSE(countdownsReset()) << "the first report only records where the mouse is";
    application.MsgProc(window, WM_MOUSEMOVE, 0, Position(10, 20));
    EXPECT_FALSE(countdownsReset()) << "the same place again";
    // Only x changes here, and it is negative, as it can be on a monitor to the left of the main
    // one.
    application.MsgProc(window, WM_MOUSEMOVE, 0, Position(-3, 20));
    EXPECT_TRUE(countdownsReset());
}

TEST_F(MessagesTest, AKeyWithTheMonitorOnRestartsTheManagersTimer)
{
    HANDLE restart = ManagerEvent(kRestartEventName);
    MessageApp& application = StartedApp();
    application.MsgProc(application.m_hWnd, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(Signalled(restart));
    // With the monitor on there is nothing to wake, so the restart event is set and no WM_USER
    // goes out.
    EXPECT_TRUE(application.userMessages.empty());
}

TEST_F(MessagesTest, AKeyAfterTheProgramTurnedTheMonitorOffWakesIt)
{
    HANDLE start = ManagerEvent(kStartEventName);
    MessageApp& application = StartedApp();
    // Sets up by hand the state that the program's own monitor-off leaves behind: the flag set,
    // the application inactive and the clock stopped. Each part must be undone by one input
    // message.
    application.m_bMonitorOff = TRUE;
    application.m_bActive = FALSE;
    CApplicationClock::GetInstance().Stop();
    LogWatch log;
    application.MsgProc(application.m_hWnd, WM_LBUTTONDOWN, 0, 0);
    // One WM_USER with 0 announces that the monitor is on again; turning it off announces 1.
    EXPECT_EQ(application.userMessages, std::vector<WPARAM>{0});
    EXPECT_TRUE(Signalled(start));
    EXPECT_FALSE(application.m_bMonitorOff);
    EXPECT_TRUE(application.m_bActive);
    EXPECT_TRUE(CApplicationClock::GetInstance().IsRunning());
    EXPECT_NE(log.NewText().find("PM: monitor power on\n"), std::string::npos);
}

TEST_F(MessagesTest, TheReportedMonitorStateChangesOnlyWhenItDiffers)
{
    MessageApp& application = StartedApp();
    MonitorPowerSetting off(0);
    MonitorPowerSetting on(1);
    // Each state is reported twice in a row. The four messages must lead to two calls of the power
    // hook, since a report that equals the known state is dropped.
    application.MsgProc(application.m_hWnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, off.AsLParam());
    application.MsgProc(application.m_hWnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, off.AsLParam());
    EXPECT_FALSE(application.m_bMonitorOn);
    EXPECT_FALSE(application.m_bActive);
    EXPECT_FALSE(CApplicationClock::GetInstance().IsRunning());
    application.MsgProc(application.m_hWnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, on.AsLParam());
    application.MsgProc(application.m_hWnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, on.AsLParam());
    EXPECT_TRUE(application.m_bActive);
    EXPECT_EQ(application.powerChanges, (std::vector<bool>{false, true}));
    EXPECT_TRUE(application.userMessages.empty())
        << "only the program's own monitor-off is answered with WM_USER";
    // TRUE grants the request to suspend.
    EXPECT_EQ(application.MsgProc(application.m_hWnd, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), TRUE);
}

TEST_F(MessagesTest, AFullScreenWindowHidesTheCursorSwallowsMenuCommandsAndHearsMonitorPower)
{
    MessageApp& application = StartedApp();
    // Changed after the start, so the window itself was created for windowed use and the flag
    // alone selects the full-screen answers.
    application.m_bWindowed = FALSE;
    // A visible cursor is set first, so the null cursor below can only come from the handling of
    // WM_SETCURSOR.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(application.MsgProc(application.m_hWnd, WM_SETCURSOR, 0, 0), 1);
    EXPECT_EQ(GetCursor(), nullptr) << "a full-screen screensaver hides the cursor";
    EXPECT_EQ(application.MsgProc(application.m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
    EXPECT_EQ(application.MsgProc(application.m_hWnd, WM_NCHITTEST, 0, 0), HTCLIENT);
    // In this command 2 asks for the display to be shut off. The handler merely lets the countdown
    // expire, and the main loop then runs the whole monitor-off sequence.
    application.MsgProc(application.m_hWnd, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    EXPECT_EQ(application.m_fMonitorOffCountdown, -1.0f) << "the next idle pass turns the monitor off";
}

TEST_F(MessagesTest, TheEmbeddedWallpaperLetsClicksThroughAndIsNeverActivated)
{
    MessageApp& application = StartedApp();
    application.m_bEmbeddedRoute = true;
    HWND window = application.m_hWnd;
    EXPECT_EQ(application.MsgProc(window, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(application.MsgProc(window, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
    // The flags start at zero, so the exact comparison below shows that these two were added and
    // nothing else.
    WINDOWPOS position{};
    EXPECT_EQ(application.MsgProc(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position)), 0);
    EXPECT_EQ(position.flags, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(application.MsgProc(window, WM_ACTIVATE, 1, 0), 0);
    // Taken back so that the clean-up after the test follows the route of an ordinary window.
    application.m_bEmbeddedRoute = false;
}

TEST_F(MessagesTest, CloseCleansUpClearsTheFlagAndQuits)
{
    MessageApp& application = StartedApp();
    HWND window = application.m_hWnd;
    // MsgProc is called directly, so the whole close sequence has run by the time it returns and
    // its results can be checked at once.
    EXPECT_EQ(application.MsgProc(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(application.m_pd3dDevice, nullptr);
    EXPECT_FALSE(application.m_bReady);
    EXPECT_FALSE(IsWindow(window));
    BOOL running = TRUE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_FALSE(running);
    MSG message{};
    // The quit message is removed from the thread's queue as well as checked; left there, it would
    // end the next message loop on this thread.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    // The window is already destroyed. Clearing both copies of its handle keeps the later clean-up
    // from using a dead window.
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

TEST_F(MessagesTest, AWallpaperWithoutNotificationsPollsTheMonitorDevice)
{
    DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    // This has to happen before Create, where the registration is attempted. With no notification
    // to rely on, the application is left to ask for the monitor's state itself.
    Platform::Power::Configure().notificationsAvailable = false;
    auto created = std::make_unique<MessageApp>();
    MessageApp& application = *created;
    app = std::move(created);
    application.m_bWallpaperMode = true;
    ASSERT_EQ(application.Create(nullptr), 0);
    LogWatch log;
    application.PollMonitorPower();
    EXPECT_TRUE(application.powerChanges.empty());
    Platform::Power::SetMonitorOn(false);
    application.PollMonitorPower();
    // The second poll finds the same state and must change nothing.
    application.PollMonitorPower();
    EXPECT_FALSE(application.m_bMonitorOn);
    EXPECT_FALSE(application.m_bActive);
    Platform::Power::SetMonitorOn(true);
    application.PollMonitorPower();
    EXPECT_TRUE(application.m_bMonitorOn);
    EXPECT_TRUE(application.m_bActive);
    EXPECT_TRUE(application.powerChanges.empty()) << "the poll calls no power hook";
    EXPECT_NE(log.NewText().find("GetDevicePowerState: Monitor Off\n"), std::string::npos);
    EXPECT_NE(log.NewText().find("GetDevicePowerState: Monitor On\n"), std::string::npos);
}

TEST_F(MessagesTest, TheApplicationUnregistersItsMonitorPowerNotification)
{
    DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    auto created = std::make_unique<MessageApp>();
    MessageApp& application = *created;
    app = std::move(created);
    application.m_bWallpaperMode = true;
    ASSERT_EQ(application.Create(nullptr), 0);
    // Copied because the application, and its member with it, is gone when the handle is tested.
    const HPOWERNOTIFY registration = application.m_hPowerNotify;
    ASSERT_NE(registration, nullptr);

    // The application is destroyed here without the close sequence, so the test first releases
    // what that sequence would have: the device, then the Direct3D object, then the windows. What
    // remains for the destructor is the notification.
    application.m_pd3dDevice->Release();
    application.m_pd3dDevice = nullptr;
    application.m_pD3D->Release();
    application.m_pD3D = nullptr;
    for (D3DMonitorInfo& monitor : application.m_Monitors)
        if (monitor.hWnd != nullptr)
            DestroyWindow(monitor.hWnd), monitor.hWnd = nullptr;
    app.reset();
    // Windows refuses a handle that is no longer registered, so a failure here proves that the
    // destructor gave it back.
    EXPECT_FALSE(UnregisterPowerSettingNotification(registration)) << "unregistered already";
}

} // namespace
