// Messages, window searches and settings between the processes of a session.
#include "Platform/ChildProcessHelper.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/SystemParameters.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace WindowTest;

// Both processes register this name on their own and must get the same id.
constexpr const char* kReloadName = "TarnwickReloadRegInfoMessage";
constexpr const char* kParentTitle = "Glimm Parent";

// --- In the child process -----------------------------------------------------------

TEST(ChildProcess, TellParentToReload)
{
    // The test is part of the normal run too, where it has no parent to talk to; only the process
    // started by the parent test goes on.
    if (!ChildProcessTest::IsChild("TellParentToReload"))
        GTEST_SKIP() << "runs only in a child process";
    const UINT reload = RegisterWindowMessageA(kReloadName);
    // The parent passes its id as text through the setting, which makes the comparison across
    // processes possible.
    ASSERT_EQ(std::to_string(reload), ChildProcessTest::Setting("GLIMM_TEST_RELOAD_ID"));
    const HWND parent = FindWindowA(kClassName, kParentTitle);
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(IsWindow(parent));
    // The wParam values 3, 1 and 2 mark the three ways of delivery, so the parent can tell their
    // order.
    EXPECT_TRUE(SendNotifyMessageA(parent, reload, 3, 0));
    EXPECT_TRUE(PostMessageA(parent, reload, 1, 0));
    // Sent before this process creates its own window, so the broadcast has no window of the child
    // to reach.
    EXPECT_TRUE(PostMessageA(HWND_BROADCAST, reload, 2, 0));
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0));
    EXPECT_EQ(MessageBoxA(nullptr, "Reloaded.", "Child", MB_OK), IDOK);

    // This is a plain TEST without the window fixture, so it registers the class itself.
    RegisterTestClass();
    const HWND own = CreateWindowExA(0, kClassName, "Glimm Child", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    // The process ends without destroying it: its record must not outlive it.
}

// --- In the parent process ----------------------------------------------------------

using SessionMessagesTest = Fixture;

TEST_F(SessionMessagesTest, AChildFindsTheParentsWindowAndItsPostsArrive)
{
    // Recorded boxes and the screensaver flag are shared by the session, so leftovers from earlier
    // tests must go before the child adds its own.
    Platform::ClearRecordedMessageBoxes();
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    const UINT reload = RegisterWindowMessageA(kReloadName);
    const HWND window = Create(WS_POPUP, 0, {0, 0, 10, 10}, nullptr, kParentTitle);
    ASSERT_NE(window, nullptr);

    PROCESS_INFORMATION child = ChildProcessTest::StartChild(
        "TellParentToReload", {{"GLIMM_TEST_RELOAD_ID", std::to_string(reload)}});
    // The child has ended with exit code 0, so its own checks passed and all its messages are
    // already waiting.
    ASSERT_EQ(ChildProcessTest::FinishChild(child), 0u);

    // Nothing was handled while this thread waited for the child; the pump delivers it all now.
    PumpAll();
    std::vector<WPARAM> arrived;
    for (const Received& received : Messages(reload)) {
        EXPECT_EQ(received.hwnd, window);
        arrived.push_back(received.wParam);
    }
    EXPECT_EQ(arrived, (std::vector<WPARAM>{3, 1, 2}))
        << "the notification is handled before posted messages";

    BOOL running = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
    EXPECT_TRUE(running);
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);

    const auto boxes = Platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Child");
    EXPECT_EQ(boxes[0].text, "Reloaded.");
    // Shows that the box was recorded by the child and read here across the process boundary.
    EXPECT_NE(boxes[0].processId, GetCurrentProcessId());

    // A null class name matches windows of every class, so only the title decides.
    EXPECT_EQ(FindWindowA(nullptr, "Glimm Child"), nullptr) << "the child's window ended with the child";
}

TEST_F(SessionMessagesTest, ScreensaverFlagAndCompositionAreSessionSettings)
{
    // Preset to TRUE so that reading FALSE proves the call stored the old flag.
    BOOL previous = TRUE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0));
    EXPECT_FALSE(previous);
    BOOL running = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_TRUE(running);
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);

    Platform::SetPowerOffTimeout(900);
    int timeout = 0;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETPOWEROFFTIMEOUT, 0, &timeout, 0));
    EXPECT_EQ(timeout, 900);
    // Replaces 900 so that the test's value does not stay in the session.
    Platform::SetPowerOffTimeout(600);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETPOWEROFFTIMEOUT, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x7777, 0, &timeout, 0));

    // The change message needs a window to arrive at; the handle itself is not used.
    Create();
    BOOL enabled = FALSE;
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(DwmEnableComposition(DWM_EC_DISABLECOMPOSITION), S_OK);
    DwmIsCompositionEnabled(&enabled);
    EXPECT_FALSE(enabled);
    // Composition is already off, so this call succeeds without a second message.
    EXPECT_EQ(DwmEnableComposition(DWM_EC_DISABLECOMPOSITION), S_OK);
    EXPECT_EQ(Messages(WM_DWMCOMPOSITIONCHANGED).size(), 1u) << "only a change is announced";
    // Switches composition back on for later tests, after the count has been taken.
    DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
}

} // namespace
