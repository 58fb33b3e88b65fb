// The renderer's entry: a start that fails still tears down in order and ends with 0.
#include "App/RendererEntry.h"

#include "App/GlimmWyldraApp.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kRendererWindowClass = "Direct3D Window";

// The shell's program manager window, recording every message it is sent.
class ProgramManagerWindow {
public:
    ProgramManagerWindow()
    {
        // A window class name can be registered only once per process, so the static keeps the
        // first result for later instances.
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = Procedure;
            windowClass.lpszClassName = "Progman";
            return RegisterClassA(&windowClass) != 0;
        }();
        EXPECT_TRUE(registered);
        m_Window = CreateWindowExA(0, "Progman", "Program Manager", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
        EXPECT_NE(m_Window, nullptr);
        // Creating the window already sends it messages through Procedure; they are dropped so
        // that only what arrives afterwards counts.
        Received().clear();
    }
    ~ProgramManagerWindow() { DestroyWindow(m_Window); }

    static std::vector<UINT>& Received()
    {
        // Static because Procedure is a plain callback with no object to store into.
        static std::vector<UINT> messages;
        return messages;
    }

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Received().push_back(message);
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND m_Window = nullptr;
};

TEST(RendererEntry, AFailedCreateSkipsRunAndStillReleasesInOrder)
{
    // A running screensaver keeps the single-instance mutex, so Create gives up after
    // its retries; they wait on the test clock.
    Platform::TestClock::Scope clock;
    HANDLE running = CreateMutexA(nullptr, TRUE, CScreensaverApp::kScreensaverMutex);
    ASSERT_NE(running, nullptr);
    ProgramManagerWindow programManager;
    // Without this check, a window left from before could not be told from one that WinMain
    // leaves.
    ASSERT_EQ(FindWindowA(kRendererWindowClass, nullptr), nullptr);
    // The program log may already hold text, so only what follows this offset is searched.
    const size_t logStart = GetProgramLog().GetText().size();

    char commandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL), 0);
    CloseHandle(running);

    const std::string log = GetProgramLog().GetText().substr(logStart);
    EXPECT_EQ(log.find("Build Hash"), std::string::npos) << "Create stopped before its log header\n" << log;
    const size_t device = log.find("Release m_pd3dDevice\n");
    const size_t direct3D = log.find("Release m_pD3D\n");
    ASSERT_NE(device, std::string::npos) << log;
    ASSERT_NE(direct3D, std::string::npos) << log;
    // Offsets in the log stand for time: the smaller one was written first.
    EXPECT_LT(device, direct3D);
    EXPECT_EQ(FindWindowA(kRendererWindowClass, nullptr), nullptr) << "no renderer window is left";
    EXPECT_EQ(g_pD3DApp, nullptr) << "the application object is gone";
    EXPECT_TRUE(ProgramManagerWindow::Received().empty())
        << "outside the embedded route the desktop is left alone";
}

} // namespace
