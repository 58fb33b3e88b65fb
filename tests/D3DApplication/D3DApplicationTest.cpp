// The application object as constructed: testing-mode switch, the screensaver
// manager's events, the base answers of the virtual operations, the window
// procedure and Sleep.
#include "D3DAppTestSupport.h"

#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/Messages.h"

#include <string>

namespace {

using D3DAppTest::D3DAppFixture;

// The order matters: the manager test pairs these names by index with the application's four
// handles. The first three are events the program sets, the last is one it waits on, so a name
// inserted or moved here shifts both the pairing and the loop bound of 3 below.
constexpr const char* kManagerEventNames[] = {
    "Tarnwick screensaver manager event stop timer",
    "Tarnwick screensaver manager event start timer",
    "Tarnwick screensaver manager event restart timer",
    "Tarnwick screensaver manager event monitor power off",
};

// Parses a range of command lines through the constructor alone; no window or device is created.
// The rule checked is all or nothing: either all three numbers are taken and the mode is on, or
// the mode is off and all three members stay 0.
TEST(D3DApplicationTest, TestingModeSwitchGivesItsThreeNumbers)
{
    struct Case {
        const char* commandLine;
        bool testingMode;
        int shots, secondsBeforeFirst, secondsBetween;
    };
    // The switch is found anywhere in the line, also after a quoted program path, and its case
    // counts. Two numbers are not enough, so "3,10" gives 0, 0, 0 and not 3, 10, 0. A malformed
    // switch does not end the search: after "a,b,c" the later "7,0,1" is taken. 4294967299 is 2^32
    // + 3, so a parser that simply cut it to 32 bits would wrongly accept it as 3.
    const Case cases[] = {
        {"", false, 0, 0, 0},
        {"/w /a", false, 0, 0, 0},
        {"/TESTINGMODE=3,10,5", true, 3, 10, 5},
        {"\"C:\\Program Files\\Glimm.exe\" /w /TESTINGMODE=3,10,5", true, 3, 10, 5},
        {"/TESTINGMODE=3,10", false, 0, 0, 0},
        {"/TESTINGMODE=a,b,c /TESTINGMODE=7,0,1", true, 7, 0, 1},
        {"/testingmode=3,10,5", false, 0, 0, 0},
        {"/TESTINGMODE=2147483647,1,1", true, 2147483647, 1, 1},
        // A number that does not fit 32 bits leaves testing mode off.
        {"/TESTINGMODE=4294967299,10,5", false, 0, 0, 0},
        {"/TESTINGMODE=3,10,99999999999999999999", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Testing mode switches the process to the debug timer; that part is
        // checked on its own below.
        CD3DApplication app(c.commandLine);
        // The command line is streamed into each check because the loop reuses the same lines for
        // all cases and a failure would not show which one it was.
        EXPECT_EQ(app.m_bTestingMode, c.testingMode) << c.commandLine;
        EXPECT_EQ(app.m_nShotCount, c.shots) << c.commandLine;
        EXPECT_EQ(app.m_nSecondsBeforeFirstShot, c.secondsBeforeFirst) << c.commandLine;
        EXPECT_EQ(app.m_nSecondsBetweenShots, c.secondsBetween) << c.commandLine;
    }
    // The timer mode belongs to the process and outlives the application objects, so it is put
    // back here for the tests that run afterwards.
    ResetTimerModeForTests();
}

TEST(D3DApplicationTest, TestingModeRunsTheFrameTimerInFixedSteps)
{
    // Reset before as well as after, so that a debug mode left on by an earlier test cannot make
    // the first check pass by itself.
    ResetTimerModeForTests();
    {
        CD3DApplication app("/a /TESTINGMODE=3,10,5");
        EXPECT_TRUE(IsDebugTimerMode());
        // The application does not own a timer of its own here; it uses the global one, which is
        // why the mode switch reaches it.
        EXPECT_EQ(app.m_pFrameTimer, GetGlobalTimer());
        const double before = app.m_pFrameTimer->GetTime();
        app.m_pFrameTimer->Update();
        EXPECT_GT(app.m_pFrameTimer->GetTime(), before) << "a debug timer advances by its step on Update";
    }
    ResetTimerModeForTests();
}

// Relies on no event with one of the manager's names existing in the session. The constructor must
// then leave null handles and not create the events itself.
TEST(D3DApplicationTest, WithoutAManagerTheEventHandlesAreZero)
{
    CD3DApplication app;
    EXPECT_EQ(app.m_hMonitorPowerTimerStopEvent, nullptr);
    EXPECT_EQ(app.m_hMonitorPowerTimerStartEvent, nullptr);
    EXPECT_EQ(app.m_hMonitorPowerTimerRestartEvent, nullptr);
    EXPECT_EQ(app.m_hMonitorPowerOffEvent, nullptr);
}

TEST(D3DApplicationTest, EventsOfAManagerAreOpenedAndClosedAgain)
{
    HANDLE manager[4];
    for (int i = 0; i < 4; ++i) {
        // Manual reset, initially not signalled. A successful wait therefore does not consume the
        // signal, and the zero-timeout waits below read the state without changing it.
        manager[i] = CreateEventA(nullptr, TRUE, FALSE, kManagerEventNames[i]);
        ASSERT_NE(manager[i], nullptr);
    }
    {
        CD3DApplication app;
        // Same order as kManagerEventNames, so that one index addresses the name, the manager's
        // handle and the application's handle.
        const HANDLE opened[] = {app.m_hMonitorPowerTimerStopEvent, app.m_hMonitorPowerTimerStartEvent,
                                 app.m_hMonitorPowerTimerRestartEvent, app.m_hMonitorPowerOffEvent};
        // Sets through the application's handle and looks through the manager's. This proves both
        // that the handle has the right to set the event and that it refers to the event of the
        // same index.
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(opened[i], nullptr) << kManagerEventNames[i];
            EXPECT_TRUE(SetEvent(opened[i])) << "the program sets the timer events";
            EXPECT_EQ(WaitForSingleObject(manager[i], 0), WAIT_OBJECT_0) << kManagerEventNames[i];
        }
        ASSERT_NE(opened[3], nullptr);
        // Checked before the signal as well: without it, an event that was signalled from the
        // start would pass the next check.
        EXPECT_EQ(WaitForSingleObject(opened[3], 0), WAIT_TIMEOUT);
        SetEvent(manager[3]);
        EXPECT_EQ(WaitForSingleObject(opened[3], 0), WAIT_OBJECT_0) << "the program waits on power off";
    }
    // The application has already been destroyed at the end of the inner block. A named event
    // lives as long as one handle to it is open, so a handle leaked by the destructor would let
    // OpenEventA below succeed.
    for (HANDLE event : manager)
        CloseHandle(event);
    // With the manager's handles closed too, nothing holds the events any more.
    for (const char* name : kManagerEventNames)
        EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, name), nullptr) << name;
}

TEST(D3DApplicationTest, ADefaultApplicationAnswersTheBaseValues)
{
    CD3DApplication app;
    EXPECT_EQ(app.GetAppName(), "Undefined");
    EXPECT_EQ(app.GetProductName(), "Undefined");
    EXPECT_EQ(app.GetAppVersion(), "0.0.0");
    EXPECT_EQ(app.GetLanguage(), "en");
    EXPECT_EQ(app.GetBuildHash(), "");
    EXPECT_EQ(app.Localize("Some text"), "Some text");
    D3DCAPS9 caps{};
    // The return value is an HRESULT, so 0 means accepted.
    for (DWORD behavior : {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING})
        EXPECT_EQ(app.ConfirmDevice(&caps, behavior, D3DFMT_X8R8G8B8), 0) << "every device is accepted";
    EXPECT_EQ(app.Render(), 0);
    EXPECT_EQ(app.FrameMove(), 0);
    EXPECT_EQ(app.PrepareDeviceCreation(), 0);
}

TEST(D3DApplicationTest, MembersStartAtTheirDefaults)
{
    CD3DApplication app;
    // The constructor publishes the object through this global, which the window procedure uses to
    // find its application.
    EXPECT_EQ(g_pD3DApp, &app);
    EXPECT_EQ(app.m_strWindowTitle, "D3D9 Application");
    EXPECT_EQ(app.m_dwCreationWidth, 400u);
    EXPECT_EQ(app.m_dwCreationHeight, 300u);
    EXPECT_TRUE(app.m_bVSync);
    EXPECT_EQ(app.m_fFrameRateLimit, 100000.0f);
    EXPECT_EQ(app.m_fRefreshRate, 30.0f);
    EXPECT_EQ(app.m_dwMinDepthBits, 16u);
    EXPECT_EQ(app.m_dwMinStencilBits, 0u);
    EXPECT_TRUE(app.m_bUseDepthBuffer);
    EXPECT_TRUE(app.m_bBlackScreens);
    EXPECT_TRUE(app.m_bFrameMoving);
    EXPECT_TRUE(app.m_bMonitorOn);
    EXPECT_FALSE(app.m_bVideoMemoryAsked);
    EXPECT_EQ(app.m_fFadeLevel, 1.0f);
    EXPECT_EQ(app.m_dwMultisampleQuality, 1u);
    EXPECT_EQ(app.m_hMonitorDevice, nullptr);
    EXPECT_FALSE(app.m_bActive);
    EXPECT_FALSE(app.m_bReady);
    EXPECT_EQ(app.m_dwNumAdapters, 0u);
    EXPECT_EQ(app.m_dwNumMonitors, 0u);
}

// Records the messages the window procedure hands on.
class MessageRecorder : public CD3DApplication {
public:
    // Passes nothing on to the base class. The result 42 is distinctive, so a sender that gets it
    // back knows the answer came from here and not from default handling.
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        lastWindow = window;
        lastMessage = message;
        lastWParam = wParam;
        lastLParam = lParam;
        return 42;
    }
    HWND lastWindow = nullptr;
    UINT lastMessage = 0;
    WPARAM lastWParam = 0;
    LPARAM lastLParam = 0;
};

// The window is created while a plain application is alive, because the recorder would swallow the
// creation messages. That application is destroyed before the recorder is constructed, so only one
// exists at a time and g_pD3DApp can mean nothing but the recorder.
TEST(D3DApplicationTest, TheWindowProcedureCallsTheApplicationsMsgProc)
{
    auto base = std::make_unique<CD3DApplication>();
    HWND window = D3DAppTest::CreateRendererWindow("Renderer");
    ASSERT_NE(window, nullptr) << "the base handles creation by default";
    base.reset();

    auto app = std::make_unique<MessageRecorder>();
    // SendMessageA returns after the procedure has run, so the recorded fields can be read
    // straight away. The negative lParam shows that the sign survives the trip.
    EXPECT_EQ(SendMessageA(window, WM_USER, 7, -3), 42);
    EXPECT_EQ(app->lastWindow, window);
    EXPECT_EQ(app->lastMessage, WM_USER);
    EXPECT_EQ(app->lastWParam, 7u);
    EXPECT_EQ(app->lastLParam, -3);
    app.reset();
    EXPECT_EQ(g_pD3DApp, nullptr) << "a destroyed application is no longer reached";
    // With no application alive the procedure has to answer 0 by itself instead of calling through
    // the null global. DestroyWindow below sends its messages down the same path.
    EXPECT_EQ(D3DApplicationWndProc(window, WM_USER, 0, 0), 0);
    EXPECT_TRUE(DestroyWindow(window));
}

TEST(D3DApplicationTest, SleepRaisesTheTimerResolutionAroundTheWait)
{
    // Inside this scope the clock is under the test's control, which is what allows an exact
    // comparison with 250 ms instead of a tolerance.
    Platform::TestClock::Scope clock;
    CD3DApplication app;
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    app.m_uTimerResolution = caps.wPeriodMin;
    const DWORD before = timeGetTime();
    app.Sleep(250);
    EXPECT_EQ(timeGetTime() - before, 250u);
    // timeEndPeriod needs a matching earlier timeBeginPeriod. If Sleep had left one open, this
    // call would close it and report success.
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOCANDO) << "every period raised was lowered again";
}

} // namespace
