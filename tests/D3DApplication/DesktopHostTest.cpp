// The shell window that hosts the embedded wallpaper, and the table lookups.
#include "StartupTestSupport.h"

#include "Platform/Windows/Messages.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using D3DAppTest::Monitor;
using D3DAppTest::StartupApp;
using D3DAppTest::StartupFixture;

// A window procedure is a plain function without access to the fixture, so the record is a static
// shared by all shell windows. SetUp empties it for each test.
std::vector<LPARAM>& ShellMessages()
{
    static std::vector<LPARAM> messages;
    return messages;
}

// Keeps the lParam of one particular message in the order of arrival. The message is still passed
// to the default procedure, so recording changes nothing for the sender.
LRESULT ShellProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 0x052C && wParam == 0x0D)
        ShellMessages().push_back(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND ShellWindow(const char* className, const char* title = "", HWND parent = nullptr)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ShellProcedure;
    windowClass.lpszClassName = className;
    // The result is ignored on purpose: registering fails when the class name is already taken,
    // and the window is then created from the existing class.
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, className, title,
                                  parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE, 0, 0,
                                  100, 100, parent, nullptr, nullptr, nullptr);
    // Another test of the program may have registered the class first.
    SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ShellProcedure));
    return window;
}

// The program manager and, unless the shell is the new one, the worker windows:
// the view's worker and the one the search should take after it.
class DesktopHostTest : public StartupFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the shell windows exist only
        // while it is ready.
        StartupFixture::SetUp();
        ShellMessages().clear();
    }

    void TearDown() override
    {
        // Newest first, so children go before their parents. Destroying a parent also destroys its
        // children, and their handles in the list would then be stale. A class can be unregistered
        // only once its windows are gone, so this loop must precede the next one.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            DestroyWindow(*it);
        // Other tests register these classes with procedures of their own.
        for (const char* className : {"Progman", "WorkerW", "SHELLDLL_DefView"})
            UnregisterClassA(className, nullptr);
        StartupFixture::TearDown();
    }

    HWND Keep(HWND window)
    {
        windows.push_back(window);
        return window;
    }

    // A new top-level window goes in front of the others, so the worker the search
    // should take is made before the one holding the view.
    void BuildShell()
    {
        programManager = Keep(ShellWindow("Progman", "Program Manager"));
        wallpaperWorker = Keep(ShellWindow("WorkerW"));
        viewWorker = Keep(ShellWindow("WorkerW"));
        Keep(ShellWindow("SHELLDLL_DefView", "", viewWorker));
        // Checks the window order the tests depend on: searching on from the view's worker must
        // reach the other one. A failed ASSERT leaves only this function, not the test that called
        // it.
        ASSERT_EQ(FindWindowExA(nullptr, viewWorker, "WorkerW", nullptr), wallpaperWorker);
    }

    std::vector<HWND> windows;
    HWND programManager = nullptr;
    HWND viewWorker = nullptr;
    HWND wallpaperWorker = nullptr;
};

TEST_F(DesktopHostTest, TheNewShellHostsInTheProgramManagerWithoutASearch)
{
    // The version has to be set before the search, which picks its route by it. This build selects
    // the new shell.
    Platform::Version::Configure().build = 26100;
    programManager = Keep(ShellWindow("Progman", "Program Manager"));
    StartupApp& application = NewApp();
    Platform::TestClock::Scope clock;
    application.FindDesktopHostWindow();
    EXPECT_TRUE(application.m_bNewShell);
    EXPECT_EQ(application.m_hWndDesktopHost, programManager);
    // Both messages are expected, lParam 0 and then 1, even though no worker window is searched
    // for afterwards.
    EXPECT_EQ(ShellMessages(), (std::vector<LPARAM>{0, 1}));
    EXPECT_EQ(Platform::TestClock::Elapsed().count(), 0) << "no waiting for worker windows";
}

TEST_F(DesktopHostTest, Windows8AndLaterHostInTheWorkerAfterTheView)
{
    BuildShell();
    StartupApp& application = NewApp();
    Platform::TestClock::Scope clock;
    application.FindDesktopHostWindow();
    EXPECT_FALSE(application.m_bNewShell);
    EXPECT_EQ(application.m_hWndDesktopHost, wallpaperWorker);
    // The host must stay visible here; the Windows 7 route hides this same window.
    EXPECT_TRUE(IsWindowVisible(wallpaperWorker));
}

TEST_F(DesktopHostTest, Windows7HidesTheWorkerAfterTheViewAndHostsInTheProgramManager)
{
    // 6.1 is the version number of Windows 7. The search still finds the worker after the view,
    // but hides it and hosts in the program manager.
    Platform::Version::Configure() = {6, 1, 7601};
    BuildShell();
    StartupApp& application = NewApp();
    Platform::TestClock::Scope clock;
    application.FindDesktopHostWindow();
    EXPECT_EQ(application.m_hWndDesktopHost, programManager);
    EXPECT_FALSE(IsWindowVisible(wallpaperWorker));
}

TEST_F(DesktopHostTest, WithoutAWorkerHoldingTheViewTheSearchGivesUpAfterFiveSeconds)
{
    programManager = Keep(ShellWindow("Progman", "Program Manager"));
    // A worker without a view inside must not be accepted, so the search keeps trying until its
    // time is up.
    Keep(ShellWindow("WorkerW"));
    StartupApp& application = NewApp();
    Platform::TestClock::Scope clock;
    application.FindDesktopHostWindow();
    EXPECT_EQ(application.m_hWndDesktopHost, nullptr);
    EXPECT_GE(Platform::TestClock::Elapsed(), std::chrono::milliseconds(5000));
    // The search may overshoot its limit by less than 20 ms, which leaves room for a last waiting
    // step. The elapsed time is read from the test clock.
    EXPECT_LT(Platform::TestClock::Elapsed(), std::chrono::milliseconds(5020));
}

TEST_F(DesktopHostTest, TheEmbeddedWallpaperIsALayeredChildOfTheHost)
{
    Platform::Version::Configure().build = 26100;
    programManager = Keep(ShellWindow("Progman", "Program Manager"));
    Keep(ShellWindow("SHELLDLL_DefView", "", programManager));
    // The second monitor lies to the left, so the virtual screen starts at -1280. Child
    // coordinates count from the host's corner, and the main monitor's left edge becomes 0 -
    // (-1280) = 1280.
    UseMonitors({Monitor(0), Monitor(-1280)});
    StartupApp& application = NewApp();
    application.m_bWallpaperMode = true;
    ASSERT_EQ(application.Create(nullptr), 0);
    EXPECT_TRUE(application.m_bEmbeddedRoute);
    EXPECT_TRUE(application.m_bDesktopOutputReady);
    EXPECT_EQ(GetParent(application.m_hWnd), programManager);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(application.m_hWnd, GWL_STYLE)) & WS_CHILD, WS_CHILD);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(application.m_hWnd, GWL_EXSTYLE)) & WS_EX_LAYERED,
              WS_EX_LAYERED);
    EXPECT_EQ(application.m_rcWindow.left, 1280) << "placed from the virtual screen's corner";

    // Create has sent shell messages of its own, so the record is emptied to show what
    // RefreshDesktop sends alone.
    ShellMessages().clear();
    RefreshDesktop();
    EXPECT_EQ(ShellMessages(), std::vector<LPARAM>{1});
}

TEST_F(DesktopHostTest, LookupsFindTheFirstMatchingRecord)
{
    UseMonitors({Monitor(0), Monitor(1280)});
    StartupApp& application = NewApp();
    // Create is not called in this test, so the Direct3D object that the device list is built from
    // is supplied by hand. The list comes before the monitors, in the order used here.
    application.m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(application.BuildDeviceList(), 0);
    application.EnumerateMonitors();
    const char* second = Config().adapters[1].identifier.DeviceName;
    // The lookups return an index, and -1 when nothing matches, so callers must test the result
    // before indexing with it.
    EXPECT_EQ(application.FindAdapterByDeviceName(second), 1);
    EXPECT_EQ(application.FindAdapterByDeviceName("\\\\.\\display2"), -1) << "names compare exactly";
    EXPECT_EQ(application.FindMonitorByAdapter(1), 1);
    EXPECT_EQ(application.FindMonitorByAdapter(5), -1);
    EXPECT_FALSE(application.DisplayModeChanged(0));
}

TEST_F(DesktopHostTest, TenAttachedDisplaysGiveNineMonitorRecords)
{
    std::vector<Platform::MonitorPlacement> monitors;
    for (LONG i = 0; i < 10; ++i)
        monitors.push_back(Monitor(i * 1280));
    UseMonitors(monitors);
    // Set before the device list is built, so that both steps below see adapter 1 as a mirroring
    // driver.
    Config().adapters[1].mirroring = true;
    StartupApp& application = NewApp();
    application.m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(application.BuildDeviceList(), 0);
    application.EnumerateMonitors();
    EXPECT_EQ(application.m_dwNumMonitors, 9u);
    // From the skipped adapter on, record and adapter numbers differ by one: record 1 is adapter 2
    // with its left edge at 2560, and record 8 is adapter 9. Code must go through nAdapter and not
    // assume equal indices.
    EXPECT_EQ(application.m_Monitors[1].rcMonitor.left, 2 * 1280) << "the mirroring driver is skipped";
    EXPECT_EQ(application.m_Monitors[8].nAdapter, 9);
    EXPECT_EQ(application.m_Monitors[8].dwRefreshRate, 60u);
}

} // namespace
