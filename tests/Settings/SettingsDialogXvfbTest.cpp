// The built program's settings dialog on the GTK view, on a private X server: a user
// clicks "Use desktop settings" and "OK", and the store gets the box's new state.
// The test finds the dialog on the screen by its pixels (the server's background is
// black), and its controls by the template's dialog units scaled to its size.
#include "SettingsDlgTestSupport.h"

#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Files/Paths.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Windows/NativeWindow.h"
#include "Platform/Windows/Window.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace SettingsTest;
using Clock = std::chrono::steady_clock;

constexpr RECT kScreen{0, 0, 1024, 768};
constexpr uint32_t kBackground = 0xFF000000u;
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(50);
// Captures in a row that must agree before the dialog counts as drawn.
constexpr int kSteadyCaptures = 3;
// The template's size and the places of the two controls clicked, in dialog units.
constexpr SIZE kDialogUnits{356, 231};
constexpr RECT kUseDesktopSettings{10, 16, 10 + 114, 16 + 10};
constexpr RECT kOk{296, 11, 296 + 53, 11 + 14};

// The part of the screen that is not background; empty while nothing is shown.
RECT ShownArea(const Platform::NativeTest::Capture& capture)
{
    RECT area{LONG(capture.width), LONG(capture.height), 0, 0};
    for (unsigned y = 0; y < capture.height; ++y)
        for (unsigned x = 0; x < capture.width; ++x)
            if (capture.pixels[static_cast<size_t>(y) * capture.width + x] != kBackground) {
                area.left = std::min<LONG>(area.left, LONG(x));
                area.top = std::min<LONG>(area.top, LONG(y));
                area.right = std::max<LONG>(area.right, LONG(x) + 1);
                area.bottom = std::max<LONG>(area.bottom, LONG(y) + 1);
            }
    return area.right > area.left ? area : RECT{};
}

// The dialog once it shows at its full size and has stopped changing.
std::optional<RECT> AwaitDialog(const Clock::time_point deadline)
{
    RECT last{};
    while (Clock::now() < deadline) {
        const auto capture = Platform::NativeTest::CaptureScreen(kScreen);
        const RECT area = capture ? ShownArea(*capture) : RECT{};
        const bool sized =
            area.right - area.left > kDialogUnits.cx && area.bottom - area.top > kDialogUnits.cy;
        if (sized && area.left == last.left && area.top == last.top && area.right == last.right &&
            area.bottom == last.bottom)
            return area;
        last = area;
        std::this_thread::sleep_for(kPoll);
    }
    return std::nullopt;
}

POINT CentreOf(const RECT& units, const RECT& dialog)
{
    const double perUnitX = double(dialog.right - dialog.left) / kDialogUnits.cx;
    const double perUnitY = double(dialog.bottom - dialog.top) / kDialogUnits.cy;
    return {dialog.left + LONG((units.left + units.right) / 2.0 * perUnitX),
            dialog.top + LONG((units.top + units.bottom) / 2.0 * perUnitY)};
}

void WriteScreenshot(const RECT& area, const std::filesystem::path& path)
{
    const auto capture = Platform::NativeTest::CaptureScreen(area);
    ASSERT_TRUE(capture);
    const auto png = Platform::EncodePng(reinterpret_cast<const BYTE*>(capture->pixels.data()),
                                         capture->width * 4, capture->width, capture->height);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class SettingsDialogXvfbTest : public SettingsDlgFixture {
protected:
    void SetUp() override
    {
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        SettingsDlgFixture::SetUp();
        m_Server = std::make_unique<TestSupport::XvfbServer>();
        ASSERT_FALSE(m_Server->Display().empty()) << "Xvfb did not start";
        // This process clicks and looks on the server; the program shows its dialog there.
        const char* display = std::getenv("GLIMM_DISPLAY");
        m_Display = display != nullptr ? display : "none";
        setenv("GLIMM_DISPLAY", m_Server->Display().c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    void TearDown() override
    {
        if (!m_Server)
            return;
        setenv("GLIMM_DISPLAY", m_Display.c_str(), 1);
        unsetenv("GSETTINGS_BACKEND");
        Platform::ReconnectDisplay();
        m_Server.reset();
        SettingsDlgFixture::TearDown();
    }

    std::unique_ptr<TestSupport::XvfbServer> m_Server;
    std::string m_Display;
};

TEST_F(SettingsDialogXvfbTest, ClicksOnUseDesktopSettingsAndOkStoreTheBoxsNewState)
{
    Store("UseDesktopRes", "2: 0");
    std::string line = "\"" + Platform::WindowsPath(GLIMM_SCREENSAVER_PROGRAM) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION program{};
    const auto start = Clock::now();
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &program));
    const std::optional<RECT> dialog = AwaitDialog(start + kPatience);
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    RecordProperty("DialogShownMilliseconds", static_cast<int>(shown.count()));
    if (dialog) {
        EXPECT_TRUE(Platform::NativeTest::Click(CentreOf(kUseDesktopSettings, *dialog)));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::filesystem::path screenshot =
            std::filesystem::path(::testing::TempDir()) / "settings-dialog.png";
        WriteScreenshot(*dialog, screenshot);
        EXPECT_GT(std::filesystem::file_size(screenshot), 0u);
        EXPECT_TRUE(Platform::NativeTest::Click(CentreOf(kOk, *dialog)));
    } else {
        ADD_FAILURE() << "the dialog did not show";
        TerminateProcess(program.hProcess, 1);
    }
    EXPECT_EQ(WaitForSingleObject(program.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(program.hProcess, &exitCode);
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(Stored("UseDesktopRes"), "2: 1");
}

} // namespace
