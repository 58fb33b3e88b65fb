// The main loop: the frame limiter, the end through WM_CLOSE, the monitor-off
// sequence and the sleep countdown, on the test clock.
#include "StartupTestSupport.h"

#include "Engine/Utils/Timers/GlobalTimer.h"

#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Windows/Messages.h"

#include <string>
#include <vector>

namespace {

using D3DAppTest::LogWatch;
using D3DAppTest::StartupApp;
using D3DAppTest::StartupFixture;
using Platform::D3D9Call;

constexpr const char* kStopEventName = "Tarnwick screensaver manager event stop timer";
// If this event exists, its signal decides when the monitor goes off; without it the countdown
// decides.
constexpr const char* kPowerOffEventName = "Tarnwick screensaver manager event monitor power off";

// Ends the loop after a number of idle passes, and writes down what the loop did
// in the order it happened.
class LoopApp : public StartupApp {
public:
    // The count starts at 1 and is compared for equality, so WM_CLOSE is posted once, on the pass
    // that reaches the limit. A passLimit of 0 is never met and switches this end of the loop off.
    void CheckQuitSignals() override
    {
        if (++passes == passLimit)
            PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }
    HRESULT Render() override
    {
        ++renders;
        return renderResult;
    }
    // Entries are made before the framework handles the message, so a message it sends while
    // handling this one is listed after it. The clock state is noted at the same moment, because
    // the clock must already stand still when the monitor goes dark.
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER)
            events.push_back("WM_USER " + std::to_string(wParam));
        if (message == WM_SYSCOMMAND && wParam == SC_MONITORPOWER)
            events.push_back(
                "SC_MONITORPOWER " + std::to_string(lParam) +
                (CApplicationClock::GetInstance().IsRunning() ? " clock running" : " clock stopped"));
        return CD3DApplication::MsgProc(window, message, wParam, lParam);
    }
    // Looking at the stop event from inside the hook shows that it was set before the hook was
    // called. The wait takes the signal, so it is listed once. WM_CLOSE is posted and not sent,
    // which lets the monitor-off sequence finish before the loop ends.
    void OnMonitorPowerChanged(bool on) override
    {
        events.push_back(on ? "power on" : "power off");
        if (stopEvent != nullptr && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0)
            events.push_back("stop event set");
        if (!on && closeWhenDark)
            PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }

    int passes = 0;
    int passLimit = 50;
    int renders = 0;
    HRESULT renderResult = 0;
    bool closeWhenDark = true;
    // Borrowed from the fixture, which closes it. Null means that the test doesn't watch the
    // event.
    HANDLE stopEvent = nullptr;
    std::vector<std::string> events;
};

class RunTest : public StartupFixture {
protected:
    void TearDown() override
    {
        for (HANDLE event : events)
            CloseHandle(event);
        StartupFixture::TearDown();
    }

    // The application after a successful start, on the test clock, with no
    // countdown running unless a test sets one.
    LoopApp& StartedApp()
    {
        auto created = std::make_unique<LoopApp>();
        LoopApp& result = *created;
        app = std::move(created);
        EXPECT_EQ(result.Create(nullptr), 0);
        result.m_nMonitorOffTimeout = 0;
        result.m_nSleepTimeout = 0;
        // Start-up calls are dropped from the log, so the counts of Present belong to the loop.
        Platform::GetD3D9TestHooks().EnableCallLog();
        Platform::GetD3D9TestHooks().ClearCallLog();
        return result;
    }

    // The event is auto-reset and starts unsignalled. The tests create it before the application
    // starts, so the application finds a manager from the beginning.
    HANDLE ManagerEvent(const char* name)
    {
        events.push_back(CreateEventA(nullptr, FALSE, FALSE, name));
        return events.back();
    }

    Platform::TestClock::Scope clock{1000};
    std::vector<HANDLE> events;
};

TEST_F(RunTest, TheLimiterKeepsThePhaseOfAStalledFrame)
{
    LoopApp& application = StartedApp();
    application.m_fFrameRateLimit = 25.0f;
    EXPECT_FALSE(application.IsFrameDue()) << "the limiter starts now";
    // At 25 frames a second a period is 0.04 s, so 0.1 s holds two whole periods and 0.02 s over.
    // The two periods yield one frame, not two, and the 0.02 s count towards the next.
    Platform::TestClock::Advance(100);
    EXPECT_TRUE(application.IsFrameDue()) << "a stalled frame is shown at once";
    EXPECT_FALSE(application.IsFrameDue());
    // The remainder (0.02 s) is kept in single precision, so the next frame is due
    // within a tick of 0.02 s, long before 0.04 s.
    Platform::TestClock::Advance(19);
    EXPECT_FALSE(application.IsFrameDue());
    // The two steps add up to 21 ms. With the 20 ms carried over that makes 41 ms, just past the
    // period of 40 ms, while 39 ms a moment ago was too early.
    Platform::TestClock::Advance(2);
    EXPECT_TRUE(application.IsFrameDue()) << "the next one 0.02 s later, not 0.04 s";
}

TEST_F(RunTest, ALimitOfZeroLimitsNothing)
{
    LoopApp& application = StartedApp();
    application.m_fFrameRateLimit = 0.0f;
    // No time passes between these two calls, so a limiter that measured anything would refuse the
    // second.
    EXPECT_TRUE(application.IsFrameDue());
    EXPECT_TRUE(application.IsFrameDue()) << "every frame is due at once";
    Platform::TestClock::Advance(5);
    EXPECT_TRUE(application.IsFrameDue());
}

TEST_F(RunTest, AFailedFrameClosesTheProgramAndTheLoopRunsOnUntilQuit)
{
    LoopApp& application = StartedApp();
    // Render fails on its first call. The count of 1 below shows that the loop, although it runs
    // on until the quit message, doesn't try another frame.
    application.renderResult = E_FAIL;
    HWND window = application.m_hWnd;
    EXPECT_EQ(application.Run(), 0);
    EXPECT_EQ(application.renders, 1);
    EXPECT_FALSE(application.m_bActive);
    EXPECT_FALSE(application.m_bReady) << "the close sequence ran";
    EXPECT_EQ(application.m_pd3dDevice, nullptr);
    EXPECT_FALSE(IsWindow(window));
    BOOL running = TRUE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_FALSE(running);
    // The close sequence has destroyed the window, so the fixture must not find its handle again.
    // The other tests that call Run end in the same way.
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

TEST_F(RunTest, FramesArePresentedAtTheLimitersPace)
{
    LoopApp& application = StartedApp();
    application.m_fFrameRateLimit = 25.0f;
    application.passLimit = 400; // one pass sleeps 1 ms: 0.4 s
    application.Run();
    const size_t presents = Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Present);
    // 0.4 s at 0.04 s a frame gives 10 presents. One more or less is allowed, because the first
    // and the last period may not fall exactly on a pass.
    EXPECT_GE(presents, 9u);
    EXPECT_LE(presents, 11u);
    // A frame is rendered first and then held until the limiter says it is due, so the loop ends
    // with one frame that was never shown.
    EXPECT_EQ(static_cast<size_t>(application.renders), presents + 1) << "one frame rendered ahead";
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

TEST_F(RunTest, TurningTheMonitorOffBlacksTheScreenThenTellsEveryone)
{
    HANDLE stopEvent = ManagerEvent(kStopEventName);
    LoopApp& application = StartedApp();
    application.stopEvent = stopEvent;
    application.m_nMonitorOffTimeout = 600;
    // A negative countdown has run out, so an early pass starts the sequence. The timeout must be
    // above zero as well, since zero switches the feature off.
    application.m_fMonitorOffCountdown = -1.0f;
    LogWatch log;
    application.Run();

    EXPECT_NE(log.NewText().find("PM: sending SC_MONITORPOWER\n"), std::string::npos);
    EXPECT_TRUE(application.m_bMonitorOff);
    // The order matters: the program is told with WM_USER 1, the clock stops before the monitor
    // command goes out, and the stop event is set before the hook runs.
    const std::vector<std::string> expected{"WM_USER 1", "SC_MONITORPOWER 2 clock stopped", "power off",
                                            "stop event set"};
    ASSERT_GE(application.events.size(), expected.size());
    // Only the first four entries are compared, as closing the program may add more.
    EXPECT_EQ(std::vector<std::string>(application.events.begin(), application.events.begin() + 4), expected);
    // Other device calls are left out. The last two that remain must be the clear and its Present,
    // so no picture is shown after the black one.
    std::vector<D3D9Call> calls;
    for (const Platform::D3D9CallRecord& record : Platform::GetD3D9TestHooks().CallLog())
        if (record.call == D3D9Call::Clear || record.call == D3D9Call::Present)
            calls.push_back(record.call);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], D3D9Call::Clear) << "the black clear";
    EXPECT_EQ(calls.back(), D3D9Call::Present) << "then the frame is shown";
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

TEST_F(RunTest, ABlackFrameStillDrawingForEverIsGivenUpAfterAThousandRetries)
{
    LoopApp& application = StartedApp();
    application.m_nMonitorOffTimeout = 600;
    application.m_fMonitorOffCountdown = -1.0f;
    // Far more failures are queued than the loop will use, so the count shows the loop's own
    // limit: one first attempt and 1000 retries make 1001. Giving up on the black frame doesn't
    // stop the monitor from being turned off.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::Present, D3DERR_WASSTILLDRAWING, 100000);
    application.Run();
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Present), 1001u);
    EXPECT_TRUE(application.m_bMonitorOff);
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

TEST_F(RunTest, TheManagersPowerOffEventDecidesInsteadOfTheTimeout)
{
    HANDLE powerOff = ManagerEvent(kPowerOffEventName);
    LoopApp& application = StartedApp();
    application.m_nMonitorOffTimeout = 600;
    // The countdown ran out long ago, yet with the event present and unsignalled the monitor stays
    // on. The countdown is put back to 1 and not left negative.
    application.m_fMonitorOffCountdown = -100.0f;
    application.passLimit = 20;
    application.Run();
    EXPECT_FALSE(application.m_bMonitorOff) << "the event was not signalled";
    EXPECT_EQ(application.m_fMonitorOffCountdown, 1.0f);
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;

    TearDown();
    SetUp();
    powerOff = ManagerEvent(kPowerOffEventName);
    LoopApp& second = StartedApp();
    second.m_nMonitorOffTimeout = 600;
    // The countdown is still full, so the signalled event alone can be what turns the monitor off.
    second.m_fMonitorOffCountdown = 600.0f;
    SetEvent(powerOff);
    LogWatch log;
    second.Run();
    EXPECT_TRUE(second.m_bMonitorOff);
    EXPECT_NE(log.NewText().find("PM: m_hMonitorPowerOffEvent is signaling\n"), std::string::npos);
    second.m_hWnd = nullptr;
    second.m_Monitors[0].hWnd = nullptr;
}

TEST_F(RunTest, ZeroTimeoutsNeverTurnTheMonitorOffNorSuspend)
{
    // Suspending is permitted here, so nothing but the zero timeout holds it back.
    Platform::Power::Configure().sleepAllowed = true;
    LoopApp& application = StartedApp();
    // Both countdowns have run out, while StartedApp left both timeouts at 0. The timeout has to
    // be checked before the countdown for this to have no effect.
    application.m_fMonitorOffCountdown = -1.0f;
    application.m_fSleepCountdown = -1.0f;
    application.passLimit = 20;
    application.Run();
    EXPECT_FALSE(application.m_bMonitorOff);
    EXPECT_TRUE(Platform::Power::SleepRequests().empty());
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

TEST_F(RunTest, ARefusedSuspendTriesTheSystemPowerStateAndThenStopsTheCountdown)
{
    LoopApp& application = StartedApp();
    application.m_nSleepTimeout = 1800;
    application.m_fSleepCountdown = -1.0f;
    // With 0 the pass counter never posts WM_CLOSE, so this test doesn't end the loop itself.
    application.passLimit = 0;
    LogWatch log;
    application.Run();
    const std::string text = log.NewText();
    EXPECT_NE(text.find("PM: executing SetSuspendState\n"), std::string::npos);
    // Error code 5 is access denied. Both ways to suspend are refused with it, and each refusal
    // gets its own log line.
    EXPECT_NE(text.find("PM: SetSuspendState call failed! Error code: 5\n"), std::string::npos);
    EXPECT_NE(text.find("PM: SetSystemPowerState call failed! Error code: 5\n"), std::string::npos);
    // Setting the timeout to 0 ends the attempts. Without that the expired countdown would ask
    // again on later passes, and there would be more than the two requests checked below.
    EXPECT_EQ(application.m_nSleepTimeout, 0);
    const std::vector<Platform::Power::SleepRequest> requests = Platform::Power::SleepRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].systemPowerState);
    EXPECT_TRUE(requests[1].systemPowerState);
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

TEST_F(RunTest, AWallpaperWaitsWithOneFrameWhileAScreensaverRuns)
{
    DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    auto created = std::make_unique<LoopApp>();
    LoopApp& application = *created;
    app = std::move(created);
    // Wallpaper mode has to be chosen before Create, so this test builds the application itself
    // and doesn't call StartedApp.
    application.m_bWallpaperMode = true;
    ASSERT_EQ(application.Create(nullptr), 0);
    application.m_nSleepTimeout = 0;
    application.passLimit = 30;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
    Platform::GetD3D9TestHooks().EnableCallLog();
    Platform::GetD3D9TestHooks().ClearCallLog();
    application.Run();
    // The one frame is rendered ahead and then held back for all 30 passes, so nothing is
    // presented while the screensaver runs.
    EXPECT_EQ(application.renders, 1);
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Present), 0u);
    application.m_hWnd = nullptr;
    application.m_Monitors[0].hWnd = nullptr;
}

} // namespace
