// The desktop on a real X server: a private Xvfb started for the test (skipped
// when Xvfb is not installed).
#include "Platform/ChildProcessHelper.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"
#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/NativeWindow.h"
#include "WindowTestSupport.h"
#include "support/ChildProcessBody.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A COLORREF holds red in its low byte, while the pixels read back are 0xAARRGGBB. Red and blue
// are both 0x10 here, so the colour reads the same in either order and only the alpha is added.
constexpr COLORREF kKeyColour = 0x100010;
constexpr uint32_t kKeyPixel = 0xFF100010u;
// Sent to the Progman window with the parameter below. The tests look for the WorkerW windows only
// after sending it.
constexpr UINT kShellMessage = 0x052C;
constexpr WPARAM kShellWParam = 0x0D;

// A failed assertion here returns from this helper alone; the test that called it goes on, marked
// as failed.
void SetBackground(COLORREF colour)
{
    const INT element = COLOR_BACKGROUND;
    ASSERT_TRUE(SetSysColors(1, &element, &colour));
}

// The GL backend's frame reaches the X server on its own time: the pixel at a
// point of the screen, read again until it has the colour or a while has passed.
uint32_t ScreenPixelOnceItIs(POINT point, uint32_t colour)
{
    constexpr auto kPatience = std::chrono::seconds(5);
    // The steady clock is not moved by changes to the system time, so the wait keeps its length.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    uint32_t pixel = 0;
    // The check comes last, so the screen is read at least once.
    do {
        // The rectangle is one pixel wide and high, so the point asked for is pixels[0].
        const auto screen = Platform::NativeTest::CaptureScreen({point.x, point.y, point.x + 1, point.y + 1});
        // A failed capture counts as pixel 0 and is tried again like a wrong colour.
        pixel = screen ? screen->pixels[0] : 0;
        if (pixel == colour)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    // After the deadline this is the last pixel read, so the caller's EXPECT_EQ shows what was on
    // the screen instead.
    return pixel;
}

bool Holds(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A renderer's process: the shell's windows come at its first search for them.
const TestSupport::ChildProcessBody kShellOnDemand("DesktopShellOnDemand", [] {
    // The test sandbox turns the display off in every test process.
    setenv("GLIMM_DISPLAY", ChildProcessTest::Setting("GLIMM_TEST_DISPLAY").c_str(), 1);
    // The new setting takes effect with the reconnection, so it must come after setenv and before
    // the first window search.
    Platform::ReconnectDisplay();
    EXPECT_EQ(FindWindowA("Progman", nullptr), nullptr) << "none before it is enabled";
    Platform::EnableDesktopShell();
    const HWND programManager = FindWindowA("Progman", nullptr);
    ASSERT_NE(programManager, nullptr);
    // The second search must find the same window and not make another shell. The different
    // spelling also shows that class names match without case.
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "ProgMan", nullptr), programManager) << "made once";
    EXPECT_EQ(Platform::NativeTest::AtomNames(programManager, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
    Platform::DestroyDesktopShell();
});

// Runs each test against its own X server and points this process at it. Setting up goes from
// server to variable to connection, and taking down goes the other way, so windows and the
// connection are gone before the server stops.
class X11DesktopTest : public WindowTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Platform::Desktop::Reset();
        // Skipping or failing in SetUp leaves out the test body, but TearDown still runs, so it
        // has to cope with an empty m_server.
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        m_server = std::make_unique<TestSupport::XvfbServer>();
        ASSERT_FALSE(m_server->Display().empty()) << "Xvfb did not start";
        setenv("GLIMM_DISPLAY", m_server->Display().c_str(), 1);
        Platform::ReconnectDisplay();
        Platform::ResetReferenceDeviceConfig();
    }

    void TearDown() override
    {
        // The shell and the fixture's windows go while the connection to the X server is still
        // open.
        Platform::DestroyDesktopShell();
        Platform::Desktop::Reset();
        Fixture::TearDown();
        // Turns the display off again, so tests that run later in this process do not look for a
        // server that has stopped.
        setenv("GLIMM_DISPLAY", "none", 1);
        Platform::ReconnectDisplay();
        Platform::ResetReferenceDeviceConfig();
        m_server.reset();
    }

private:
    std::unique_ptr<TestSupport::XvfbServer> m_server;
};

TEST_F(X11DesktopTest, TheShellIsOneDesktopWindowBelowAllOnEveryWorkspaceShowingThePicture)
{
    const HWND programManager = Platform::CreateDesktopShell();
    ASSERT_NE(programManager, nullptr);
    SetBackground(kKeyColour);

    const std::optional<unsigned long> desktop = Platform::NativeTest::WindowOf(programManager);
    ASSERT_TRUE(desktop.has_value()) << "the shown shell has the desktop window";
    EXPECT_EQ(Platform::NativeTest::AtomNames(programManager, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
    const std::vector<std::string> states = Platform::NativeTest::AtomNames(programManager, "_NET_WM_STATE");
    for (const char* state : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(Holds(states, state)) << state;
    EXPECT_FALSE(Holds(states, "_NET_WM_STATE_FULLSCREEN"));

    const Platform::WindowSurface picture = Platform::CaptureDesktop();
    // Checks the reference picture itself first. Otherwise the comparisons below could agree on a
    // wrong colour.
    ASSERT_EQ(picture.At(5, 5), kKeyPixel);
    // The first pixel, the middle and the last pixel of the 1024 by 768 screen, so a window that
    // is too small or misplaced shows up.
    for (const POINT point : {POINT{0, 0}, POINT{512, 384}, POINT{1023, 767}})
        EXPECT_EQ(Platform::NativeTest::ReadPixel(programManager, point), picture.At(point.x, point.y))
            << point.x << ", " << point.y;

    const auto screen = Platform::NativeTest::CaptureScreen({0, 0, 1024, 768});
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->pixels[0], kKeyPixel) << "full screen, mapped";
    EXPECT_EQ(screen->pixels.back(), kKeyPixel);

    // As a COLORREF this is pure red, with red in the low byte, so the pixel read back is
    // 0xFFFF0000.
    SetBackground(0x0000FF);
    EXPECT_EQ(Platform::NativeTest::ReadPixel(programManager, {5, 5}), 0xFFFF0000u) << "redrawn on a change";

    SendMessageA(programManager, kShellMessage, kShellWParam, 0);
    const HWND viewWorker = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
    // The search starts after the first WorkerW, so it finds the second one and not the same
    // window again.
    const HWND emptyWorker = FindWindowExA(nullptr, viewWorker, "WorkerW", nullptr);
    ASSERT_NE(emptyWorker, nullptr);
    EXPECT_EQ(Platform::NativeTest::WindowOf(viewWorker), desktop) << "one X window for the whole shell";
    EXPECT_EQ(Platform::NativeTest::WindowOf(emptyWorker), desktop);
    EXPECT_EQ(Platform::NativeTest::ReadPixel(programManager, {5, 5}), 0xFFFF0000u);

    Platform::DestroyDesktopShell();
    const auto after = Platform::NativeTest::CaptureScreen({0, 0, 1, 1});
    ASSERT_TRUE(after.has_value());
    // Red was the last background drawn by the shell, so seeing it here would mean that its X
    // window is still there.
    EXPECT_NE(after->pixels[0], 0xFFFF0000u) << "gone with the shell";
}

TEST_F(X11DesktopTest, ADeviceWindowInTheWorkerIsAnXChildOfTheDesktopWindow)
{
    const HWND programManager = Platform::CreateDesktopShell();
    SetBackground(kKeyColour);
    SendMessageA(programManager, kShellMessage, kShellWParam, 0);
    const HWND viewWorker = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
    const HWND emptyWorker = FindWindowExA(nullptr, viewWorker, "WorkerW", nullptr);
    ASSERT_NE(emptyWorker, nullptr);

    // Covers 100 to 164 across and 50 to 82 down, a size of 64 by 32 that matches the device made
    // below.
    const HWND deviceWindow = Create(WS_CHILD | WS_VISIBLE, 0, {100, 50, 164, 82}, emptyWorker);
    const std::optional<Platform::NativeWindow> native = Platform::GetNativeWindow(deviceWindow);
    ASSERT_TRUE(native.has_value()) << "the GL backend presents there";
    EXPECT_EQ(Platform::NativeTest::WindowOf(deviceWindow), native->window);
    // The Win32 parent is the worker, but the worker has no X window of its own, so the X parent
    // is the one window the whole shell shares.
    EXPECT_EQ(Platform::NativeTest::ParentOf(deviceWindow), Platform::NativeTest::WindowOf(programManager));
    EXPECT_EQ(Platform::GetNativeWindow(deviceWindow)->window, native->window) << "made once";

    // The backend has to be chosen before the device is created; TearDown resets the choice.
    Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
    Platform::WindowedDevice device({64, 32, D3DFMT_UNKNOWN, D3DPRESENT_INTERVAL_DEFAULT, deviceWindow});
    ASSERT_EQ(device.Result(), D3D_OK);
    ASSERT_EQ(device.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20C040u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device.Device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The point 110, 60 lies inside the device window, and 99, 60 is one pixel left of its edge at
    // 100, where the desktop picture must be untouched.
    EXPECT_EQ(ScreenPixelOnceItIs({110, 60}, 0xFF20C040u), 0xFF20C040u) << "the frame, inside the worker";
    EXPECT_EQ(ScreenPixelOnceItIs({99, 60}, kKeyPixel), kKeyPixel) << "the picture around it";

    // Moving the Win32 window must move its X window too. The zero size is ignored because of
    // SWP_NOSIZE.
    ASSERT_TRUE(SetWindowPos(deviceWindow, nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    const auto geometry = Platform::NativeTest::QueryGeometry(deviceWindow);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->x, 200);
    EXPECT_EQ(geometry->y, 100);
    EXPECT_TRUE(geometry->mapped);
}

TEST_F(X11DesktopTest, AnEnabledProcessMakesTheShellAtItsFirstSearchAndOthersNever)
{
    // The display goes to the child under a second name, because GLIMM_DISPLAY is turned off in
    // every test process; the child's body copies it back.
    PROCESS_INFORMATION renderer = ChildProcessTest::StartChild(
        "DesktopShellOnDemand", {{"GLIMM_TEST_DISPLAY", ChildProcessTest::Setting("GLIMM_DISPLAY")}});
    EXPECT_EQ(ChildProcessTest::FinishChild(renderer), 0u);
    EXPECT_EQ(FindWindowA("Progman", nullptr), nullptr) << "a process that did not enable it makes none";
}

TEST_F(X11DesktopTest, ADeviceWindowOutsideTheShellGetsNoXWindow)
{
    // The shell exists here, so the missing X window below is due to the child's parent being an
    // ordinary popup.
    Platform::CreateDesktopShell();
    const HWND popup = Create(WS_POPUP | WS_VISIBLE, 0, {0, 0, 64, 64});
    const HWND child = Create(WS_CHILD | WS_VISIBLE, 0, {0, 0, 16, 16}, popup);
    EXPECT_FALSE(Platform::GetNativeWindow(child).has_value());
}

} // namespace
