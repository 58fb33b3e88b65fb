// Windows on a real X server: a private Xvfb started for the test (skipped when
// Xvfb is not installed).
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Win32/Keyboard.h"
#include "Platform/Windows/NativeWindow.h"
#include "Platform/Windows/SystemMetrics.h"
#include "Platform/Windows/SystemParameters.h"
#include "Platform/Windows/X11Display.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace WindowTest;

std::filesystem::path FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// An Xvfb on a display number of its own choosing (-displayfd), ended with the object.
class XvfbServer {
public:
    XvfbServer()
    {
        const std::filesystem::path program = FindProgram("Xvfb");
        int fds[2];
        if (program.empty() || pipe(fds) != 0)
            return;
        const std::string writeEnd = std::to_string(fds[1]);
        const char* arguments[] = {"Xvfb",      "-displayfd", writeEnd.c_str(), "-screen", "0", "1024x768x24",
                                   "-nolisten", "tcp",        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const bool started = posix_spawn(&m_pid, program.c_str(), &actions, nullptr,
                                         const_cast<char* const*>(arguments), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (started && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!started)
            m_pid = 0;
        else if (!number.empty())
            m_display = ":" + number;
    }
    ~XvfbServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

class XvfbTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (FindProgram("Xvfb").empty())
            GTEST_SKIP() << "Xvfb is not installed";
        m_server = std::make_unique<XvfbServer>();
        ASSERT_FALSE(m_server->Display().empty()) << "Xvfb did not start";
        setenv("GLIMM_DISPLAY", m_server->Display().c_str(), 1);
        Platform::ReconnectDisplay();
    }

    void TearDown() override
    {
        Fixture::TearDown();
        Platform::Keyboard::Reset();
        setenv("GLIMM_DISPLAY", "none", 1);
        Platform::ReconnectDisplay();
        Platform::ResetReferenceDeviceConfig();
        m_server.reset();
    }

private:
    std::unique_ptr<XvfbServer> m_server;
};

TEST_F(XvfbTest, AVisiblePopupIsAnXWindowOfItsRectangle)
{
    const HWND window = Create(WS_POPUP | WS_VISIBLE, 0, {10, 20, 330, 260});
    auto geometry = Platform::NativeTest::QueryGeometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, 10);
    EXPECT_EQ(geometry->y, 20);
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

    ShowWindow(window, SW_HIDE);
    geometry = Platform::NativeTest::QueryGeometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_FALSE(geometry->mapped);

    const HWND hidden = Create(WS_POPUP);
    EXPECT_FALSE(Platform::NativeTest::QueryGeometry(hidden))
        << "no X window before it is shown or asked for";
    EXPECT_TRUE(Platform::GetNativeWindow(hidden)) << "asking makes one";
}

TEST_F(XvfbTest, KeysArriveAsKeyMessagesAndACloseRequestAsClose)
{
    const HWND window = Create(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, {0, 0, 1024, 768});
    ASSERT_TRUE(Platform::NativeTest::SendKey(window, VK_ESCAPE, true));
    PumpAll();
    ASSERT_EQ(Messages(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Messages(WM_KEYDOWN)[0].hwnd, window);
    EXPECT_EQ(Messages(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    ASSERT_TRUE(Platform::NativeTest::SendKey(window, VK_ESCAPE, false));
    PumpAll();
    EXPECT_EQ(Messages(WM_KEYUP).size(), 1u);
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0);
    EXPECT_FALSE(Messages(WM_PAINT).empty()) << "the X server's expose asked for painting";

    ASSERT_TRUE(Platform::NativeTest::RequestClose(window));
    PumpAll();
    EXPECT_EQ(Messages(WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(window)) << "the default procedure destroyed it";
}

TEST_F(XvfbTest, TheScreenSaverTimeOutComesFromTheXServer)
{
    const std::optional<int> timeout = Platform::Windowing::X11ScreenSaverTimeout();
    ASSERT_TRUE(timeout.has_value());
    EXPECT_GE(*timeout, 0);
    Platform::ClearScreensaverSettings();
    int reported = -1;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &reported, 0));
    EXPECT_EQ(reported, *timeout);
}

TEST_F(XvfbTest, TheDefaultMonitorIsTheXScreen)
{
    Platform::ResetReferenceDeviceConfig();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

} // namespace
