// The reload notice after a save: broadcast without a renderer; posted to a renderer
// of another process, full screen or under the desktop's windows; the shell's windows
// met on the way; the last of several renderer windows.
#include "settings/RendererNotification.h"

#include "Platform/ChildProcessHelper.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/WindowClass.h"
#include "Platform/Windows/WindowText.h"

#include "support/ChildProcessBody.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks which windows NotifyRendererReload reaches and which ones FindRendererWindow reports,
// with real windows in this process and in a child process. The window classes registered here
// share RecordReload, which logs the receiving window in the list behind ReloadReceivers; a test
// notifies, pumps messages and then reads that list. The child body kRenderer takes its parent
// window and an output path from its settings, publishes its window handle in a file and ends once
// it is notified.
constexpr const char* kReloadMessageName = "TarnwickReloadRegInfoMessage";
constexpr const char* kRendererClass = "Direct3D Window";
constexpr const char* kListenerClass = "Glimm Reload Listener";
constexpr auto kPatience = std::chrono::seconds(20);
// Waited out in full, since a notice that must not come gives nothing to wait for. kPatience only
// caps waits that end as soon as their condition holds.
constexpr auto kQuietPeriod = std::chrono::milliseconds(100);

// One list per process: a notice to the child's window lands in the child's copy, so the parent's
// list stays empty unless one of its own windows was reached too.
std::vector<HWND>& ReloadReceivers()
{
    static std::vector<HWND> receivers;
    return receivers;
}

LRESULT RecordReload(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A registered message gets its number at run time, the same one for everyone who registers
    // this text, so there is no constant to compare with.
    if (message == RegisterWindowMessageA(kReloadMessageName))
        ReloadReceivers().push_back(window);
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClassOnce(const char* className)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordReload;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    WNDCLASSA existing{};
    // Classes stay registered between tests, and registering a name twice in one module fails, so
    // an existing class is reused.
    if (!GetClassInfoA(windowClass.hInstance, className, &existing))
        RegisterClassA(&windowClass);
}

HWND MakeWindow(const char* className, HWND parent = nullptr)
{
    RegisterClassOnce(className);
    // Only top-level windows receive a broadcast, so the choice of parent decides whether a window
    // can hear one.
    const DWORD style = parent ? WS_CHILD : WS_POPUP;
    return CreateWindowExA(0, className, "", style, 0, 0, 10, 10, parent, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

// Dispatches this thread's messages for a while, so every posted one has arrived.
void PumpFor(std::chrono::milliseconds period)
{
    const auto deadline = std::chrono::steady_clock::now() + period;
    // The body runs before the deadline is checked, so even the shortest period pumps once. A
    // period of 5 ms pumps exactly once, as the sleep uses it up.
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
}

// A renderer of another process: its "Direct3D Window", top-level or under the window
// GLIMM_TEST_PARENT names, made and its handle told; the process ends with 0 once the
// reload notice reaches that window.
const TestSupport::ChildProcessBody kRenderer("ReloadRenderer", [] {
    // The handle travels as decimal text; "0" becomes a null parent and so a top-level window.
    const auto parent = reinterpret_cast<HWND>(std::stoull(ChildProcessTest::Setting("GLIMM_TEST_PARENT")));
    const HWND window = MakeWindow(kRendererClass, parent);
    ASSERT_NE(window, nullptr);
    const std::string output = ChildProcessTest::Setting("GLIMM_TEST_OUTPUT");
    std::ofstream(output + ".tmp") << reinterpret_cast<uintptr_t>(window);
    // The rename makes the finished file appear in one step. The parent polls for this name and
    // could otherwise read a half-written number.
    fs::rename(output + ".tmp", output);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (ReloadReceivers().empty() && std::chrono::steady_clock::now() < deadline)
        PumpFor(std::chrono::milliseconds(5));
    // Running out of patience leaves the list empty and fails here, as does a notice that arrives
    // twice.
    ASSERT_EQ(ReloadReceivers(), std::vector<HWND>{window});
});

class RendererNotificationTest : public ::testing::Test {
protected:
    void SetUp() override { ReloadReceivers().clear(); }
    void TearDown() override
    {
        // Children are made after their parents and destroyed before them; destroying a parent
        // first would take its children along and leave dead handles in the list.
        for (auto window = m_Windows.rbegin(); window != m_Windows.rend(); ++window)
            DestroyWindow(*window);
    }

    HWND Keep(HWND window)
    {
        EXPECT_NE(window, nullptr);
        m_Windows.push_back(window);
        return window;
    }

    // Starts a renderer process whose window is under `parent` (top-level when null);
    // its window.
    HWND StartRenderer(HWND parent)
    {
        const std::string output = (m_Folder.Path() / "renderer").string();
        m_Renderer = ChildProcessTest::StartChild(
            "ReloadRenderer", {{"GLIMM_TEST_PARENT", std::to_string(reinterpret_cast<uintptr_t>(parent))},
                               {"GLIMM_TEST_OUTPUT", output}});
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // Messages are pumped during the wait because making a window under one of this thread's
        // windows can send the parent a notification, and the child would be held up until this
        // thread handles it.
        while (!fs::exists(output) && std::chrono::steady_clock::now() < deadline)
            PumpFor(std::chrono::milliseconds(5));
        // Stays 0 if the file never appears, which gives a null window that the callers' IsWindow
        // check catches.
        uintptr_t handle = 0;
        std::ifstream(output) >> handle;
        return reinterpret_cast<HWND>(handle);
    }

    // The 30 seconds outlast the child's own 20 seconds of patience, so a child that was never
    // notified can end by itself and report its failure.
    DWORD FinishRenderer() { return ChildProcessTest::FinishChild(m_Renderer, 30000); }

    std::vector<HWND> m_Windows;
    TestSupport::TempDir m_Folder;
    PROCESS_INFORMATION m_Renderer{};
};

TEST_F(RendererNotificationTest, WithoutARendererEveryTopLevelWindowGetsTheNotice)
{
    const HWND listener = Keep(MakeWindow(kListenerClass));
    NotifyRendererReload();
    PumpFor(kQuietPeriod);
    EXPECT_EQ(ReloadReceivers(), std::vector<HWND>{listener});
}

TEST_F(RendererNotificationTest, AFullScreenRendererOfAnotherProcessAloneGetsTheNotice)
{
    Keep(MakeWindow(kListenerClass));
    const HWND renderer = StartRenderer(nullptr);
    ASSERT_TRUE(IsWindow(renderer));
    NotifyRendererReload();
    // The exit code shows that the renderer got the notice; the empty list after the quiet period
    // shows that the listener did not.
    EXPECT_EQ(FinishRenderer(), 0u);
    PumpFor(kQuietPeriod);
    EXPECT_TRUE(ReloadReceivers().empty()) << "the notice was broadcast";
}

TEST_F(RendererNotificationTest, ARendererUnderTheDesktopIsFoundWithTheShellWindows)
{
    // The shell's nesting is rebuilt with windows of the same class names: the list view inside
    // the shell view inside Progman, and the renderer under a separate WorkerW.
    const HWND programManager = Keep(MakeWindow("Progman"));
    const HWND shellView = Keep(MakeWindow("SHELLDLL_DefView", programManager));
    const HWND listView = Keep(MakeWindow("SysListView32", shellView));
    const HWND worker = Keep(MakeWindow("WorkerW"));
    const HWND renderer = StartRenderer(worker);
    ASSERT_TRUE(IsWindow(renderer));

    HWND found[4] = {};
    FindRendererWindow(&found[0], &found[1], &found[2], &found[3]);
    EXPECT_EQ(found[0], programManager);
    EXPECT_EQ(found[1], shellView);
    EXPECT_EQ(found[2], listView);
    EXPECT_EQ(found[3], renderer);

    NotifyRendererReload();
    EXPECT_EQ(FinishRenderer(), 0u);
    PumpFor(kQuietPeriod);
    EXPECT_TRUE(ReloadReceivers().empty()) << "the notice was broadcast";
}

TEST_F(RendererNotificationTest, WithoutAShellViewTheLastRendererMetGetsTheNotice)
{
    const HWND worker = Keep(MakeWindow("WorkerW"));
    // A list view outside the shell's view holds no desktop icons.
    Keep(MakeWindow("SysListView32", worker));
    Keep(MakeWindow(kRendererClass, worker));
    // Both renderers share one parent. The one made second must be the result and the only
    // receiver; as it belongs to this process, its notice shows up in the local list.
    const HWND lastRenderer = Keep(MakeWindow(kRendererClass, worker));

    HWND found[4] = {};
    FindRendererWindow(&found[0], &found[1], &found[2], &found[3]);
    EXPECT_EQ(found[0], nullptr);
    EXPECT_EQ(found[1], nullptr);
    EXPECT_EQ(found[2], nullptr);
    EXPECT_EQ(found[3], lastRenderer);

    NotifyRendererReload();
    PumpFor(kQuietPeriod);
    EXPECT_EQ(ReloadReceivers(), std::vector<HWND>{lastRenderer});
}

} // namespace
