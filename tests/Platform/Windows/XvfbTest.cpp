// Windows on a real X server: a private Xvfb started for the test (skipped when
// Xvfb is not installed).
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/NativeWindow.h"
#include "Platform/Windows/SystemMetrics.h"
#include "Platform/Windows/SystemParameters.h"
#include "Platform/Windows/X11Display.h"
#include "WindowTestSupport.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace WindowTest;

// Gives each test an X server of its own. The environment variable is set before reconnecting, and
// the server is stopped last, after the windows and the connection that depend on it are gone.
class XvfbTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        m_server = std::make_unique<TestSupport::XvfbServer>();
        ASSERT_FALSE(m_server->Display().empty()) << "Xvfb did not start";
        setenv("GLIMM_DISPLAY", m_server->Display().c_str(), 1);
        Platform::ReconnectDisplay();
    }

    void TearDown() override
    {
        // Destroys the windows while the X server is still connected.
        Fixture::TearDown();
        // The key state outlasts a test: one that stops between a key's press and its release
        // would leave the key down for the next.
        Platform::Keyboard::Reset();
        setenv("GLIMM_DISPLAY", "none", 1);
        Platform::ReconnectDisplay();
        Platform::ResetReferenceDeviceConfig();
        m_server.reset();
    }

private:
    std::unique_ptr<TestSupport::XvfbServer> m_server;
};

TEST_F(XvfbTest, AVisiblePopupIsAnXWindowOfItsRectangle)
{
    const HWND window = Create(WS_POPUP | WS_VISIBLE, 0, {10, 20, 330, 260});
    auto geometry = Platform::NativeTest::QueryGeometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, 10);
    EXPECT_EQ(geometry->y, 20);
    // The X window has the size of the rectangle, 330 - 10 = 320 by 260 - 20 = 240, with its
    // corner at 10, 20.
    EXPECT_EQ(geometry->width, 320u);
    EXPECT_EQ(geometry->height, 240u);
    EXPECT_TRUE(geometry->mapped);

    const auto native = Platform::GetNativeWindow(window);
    ASSERT_TRUE(native);
    EXPECT_NE(native->display, nullptr);
    EXPECT_NE(native->window, 0u);

    ASSERT_TRUE(SetWindowPos(window, nullptr, 100, 50, 200, 100, SWP_NOZORDER));
    geometry = Platform::NativeTest::QueryGeometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, 100);
    EXPECT_EQ(geometry->width, 200u);

    // Hiding unmaps the X window but keeps it, so its geometry can still be read.
    ShowWindow(window, SW_HIDE);
    geometry = Platform::NativeTest::QueryGeometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_FALSE(geometry->mapped);

    // The order matters: the geometry query must come first, because GetNativeWindow makes the X
    // window that the query expects to be missing.
    const HWND hidden = Create(WS_POPUP);
    EXPECT_FALSE(Platform::NativeTest::QueryGeometry(hidden))
        << "no X window before it is shown or asked for";
    EXPECT_TRUE(Platform::GetNativeWindow(hidden)) << "asking makes one";
}

TEST_F(XvfbTest, KeysArriveAsKeyMessagesAndACloseRequestAsClose)
{
    const HWND window = Create(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, {0, 0, 1024, 768});
    ASSERT_TRUE(Platform::NativeTest::SendKey(window, VK_ESCAPE, true));
    // X events turn into window messages and key state only when the queue is pumped, so each
    // event sent is followed by a pump before anything is checked.
    PumpAll();
    ASSERT_EQ(Messages(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Messages(WM_KEYDOWN)[0].hwnd, window);
    EXPECT_EQ(Messages(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
    // The high bit of the result means the key is down, which makes the signed value negative;
    // once released it is 0 or more.
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    ASSERT_TRUE(Platform::NativeTest::SendKey(window, VK_ESCAPE, false));
    PumpAll();
    EXPECT_EQ(Messages(WM_KEYUP).size(), 1u);
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0);
    EXPECT_FALSE(Messages(WM_PAINT).empty()) << "the X server's expose asked for painting";

    ASSERT_TRUE(Platform::NativeTest::RequestClose(window));
    PumpAll();
    // The X close request arrives as an ordinary WM_CLOSE, so a window procedure can handle it
    // like any other.
    EXPECT_EQ(Messages(WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(window)) << "the default procedure destroyed it";
}

TEST_F(XvfbTest, TheScreenSaverTimeOutComesFromTheXServer)
{
    const std::optional<int> timeout = Platform::Windowing::X11ScreenSaverTimeout();
    ASSERT_TRUE(timeout.has_value());
    EXPECT_GE(*timeout, 0);
    // Settings made for the session would hide the X server's value, so they are cleared before
    // asking.
    Platform::ClearScreensaverSettings();
    // The server's value is at least 0, so -1 can only mean that nothing was written.
    int reported = -1;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &reported, 0));
    EXPECT_EQ(reported, *timeout);
}

TEST_F(XvfbTest, TheDefaultMonitorIsTheXScreen)
{
    Platform::ResetReferenceDeviceConfig();
    // Without the X server the same metrics are 1280 by 720, so these numbers must come from its
    // screen.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

} // namespace
