// The end of the application: FinalCleanup and the program entry's last steps.
#include "D3DAppTestSupport.h"

#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/Messages.h"

#include <string>
#include <vector>

namespace {

using D3DAppTest::CreateRendererWindow;
using D3DAppTest::D3DAppFixture;
using D3DAppTest::EndsWith;
using D3DAppTest::LogWatch;
using Platform::D3D9Call;

// Records the clean-up hooks in the order they run.
class HookRecorder : public CD3DApplication {
public:
    HRESULT InvalidateDeviceObjects() override { return Note("invalidate"); }
    HRESULT DeleteDeviceObjects() override { return Note("delete"); }
    // The result can be chosen by the test, which shows whether FinalCleanup passes it on.
    HRESULT OnFinalCleanup() override
    {
        Note("final");
        return finalResult;
    }
    // Where the program log stood when the window was hidden.
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The length of the log serves as a time mark: whatever is logged after the window was
        // hidden starts at or behind this position. Zero means that no hiding was seen.
        if (message == WM_SHOWWINDOW && wParam == FALSE)
            logSizeWhenHidden = GetProgramLog().GetText().size();
        return CD3DApplication::MsgProc(window, message, wParam, lParam);
    }
    // Besides the order, this keeps whether the device still existed when the hook ran. It returns
    // success, so the hooks can return its result directly.
    HRESULT Note(const char* hook)
    {
        hooks.push_back(hook);
        hooksSawDevice.push_back(m_pd3dDevice != nullptr);
        return 0;
    }
    std::vector<std::string> hooks;
    std::vector<bool> hooksSawDevice;
    HRESULT finalResult = 0;
    size_t logSizeWhenHidden = 0;
};

class ShutdownTest : public D3DAppFixture {
protected:
    // Builds a device by hand and skips Create, so the clean-up is tested without the start-up.
    // The recorder goes into the fixture first, because AppWithDirect3D works on the application
    // held there; base and result are the same object.
    HookRecorder& RecorderWithDevice()
    {
        auto recorder = std::make_unique<HookRecorder>();
        HookRecorder& result = *recorder;
        app = std::move(recorder);
        CD3DApplication& base = AppWithDirect3D();
        base.m_d3dpp.BackBufferWidth = 640;
        base.m_d3dpp.BackBufferHeight = 480;
        base.m_d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
        base.m_d3dpp.BackBufferCount = 1;
        base.m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        base.m_d3dpp.Windowed = TRUE;
        EXPECT_EQ(base.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                            &base.m_d3dpp, &base.m_pd3dDevice),
                  D3D_OK);
        // The reset before exit takes its parameters through this pointer, so it has to be set
        // along with the device.
        base.m_pPresentParameters = &base.m_d3dpp;
        // Both flags start as TRUE so that a clean-up can be seen to clear them.
        base.m_bActive = TRUE;
        base.m_bReady = TRUE;
        return result;
    }

    static void StartCallLog()
    {
        Platform::GetD3D9TestHooks().EnableCallLog();
        Platform::GetD3D9TestHooks().ClearCallLog();
    }
};

TEST_F(ShutdownTest, FinalCleanupWithoutADeviceWritesTheKeptMessagesAndStops)
{
    auto recorder = std::make_unique<HookRecorder>();
    // A failure code that nothing else here produces, so finding it again proves where it came
    // from.
    recorder->finalResult = static_cast<HRESULT>(0x80001234u);
    recorder->m_bActive = TRUE;
    recorder->m_bReady = TRUE;
    LogWatch log;
    // A limit of 0 holds messages back in memory. FinalCleanup has to write them out, or the last
    // lines before the end of the program would be lost.
    GetProgramLog().SetLineLimit(0);
    LogPrintf("held back\n");
    EXPECT_EQ(log.NewText(), "") << "a suspended log keeps its messages";

    EXPECT_EQ(recorder->FinalCleanup(), static_cast<HRESULT>(0x80001234u)) << "the result of OnFinalCleanup";
    EXPECT_FALSE(recorder->m_bActive);
    EXPECT_FALSE(recorder->m_bReady);
    // Without a device the invalidate and delete hooks are skipped, but the final hook still runs.
    EXPECT_EQ(recorder->hooks, (std::vector<std::string>{"final"}));
    const std::string text = log.NewText();
    EXPECT_NE(text.find("held back\n"), std::string::npos) << text;
    EXPECT_TRUE(EndsWith(text, " - FinalCleanup\n")) << text;
    EXPECT_EQ(text.find("Release"), std::string::npos) << text;
}

TEST_F(ShutdownTest, FinalCleanupReleasesTheDeviceObjectsThenTheDevice)
{
    HookRecorder& recorder = RecorderWithDevice();
    recorder.m_hWnd = CreateRendererWindow("Renderer");
    ASSERT_TRUE(IsWindowVisible(recorder.m_hWnd));
    LogWatch log;
    StartCallLog();
    EXPECT_EQ(recorder.FinalCleanup(), 0);
    EXPECT_EQ(recorder.hooks, (std::vector<std::string>{"invalidate", "delete", "final"}));
    // The first two hooks may still use the device to free their objects. By the time of
    // OnFinalCleanup it has been released, so that hook must not touch it.
    EXPECT_EQ(recorder.hooksSawDevice, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Reset), 0u);
    EXPECT_EQ(recorder.m_pd3dDevice, nullptr);
    EXPECT_EQ(recorder.m_pD3D, nullptr);
    const std::string text = log.NewText();
    // Positions in the log stand for the order of events: the device goes before the Direct3D
    // object that made it, and the closing line comes last.
    const size_t device = text.find("Release m_pd3dDevice\n");
    const size_t direct3D = text.find("Release m_pD3D\n");
    const size_t final = text.find("FinalCleanup\n");
    ASSERT_NE(device, std::string::npos) << text;
    EXPECT_LT(device, direct3D);
    EXPECT_LT(direct3D, final);
    // FinalCleanup hides the window and leaves it alive, so the test destroys it here.
    EXPECT_FALSE(IsWindowVisible(recorder.m_hWnd)) << "hidden";
    EXPECT_TRUE(IsWindow(recorder.m_hWnd)) << "the close sequence destroys it";
    DestroyWindow(recorder.m_hWnd);
}

TEST_F(ShutdownTest, ResetBeforeExitResetsWithTheParametersInUse)
{
    HookRecorder& recorder = RecorderWithDevice();
    // The flag asks for one Reset before the device is released. In the test above it is not set,
    // and the count stays at 0.
    recorder.m_bResetBeforeExit = true;
    StartCallLog();
    recorder.FinalCleanup();
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Reset), 1u);
}

TEST_F(ShutdownTest, Cleanup3DEnvironmentReleasesWhatIsLeft)
{
    HookRecorder& recorder = RecorderWithDevice();
    HWND window = CreateRendererWindow("Renderer");
    recorder.m_hWnd = window;
    recorder.m_bResetBeforeExit = true;
    // The search below starts here, so a release logged by an earlier test isn't found. The result
    // is still a position in the whole log and can be compared with logSizeWhenHidden.
    const size_t logStart = GetProgramLog().GetText().size();
    LogWatch log;
    StartCallLog();
    recorder.Cleanup3DEnvironment();
    const size_t released = GetProgramLog().GetText().find("Release m_pd3dDevice\n", logStart);
    ASSERT_NE(recorder.logSizeWhenHidden, 0u);
    // Equal positions are allowed: the release line may be the very next text after the window was
    // hidden.
    EXPECT_LE(recorder.logSizeWhenHidden, released) << "the window is hidden before the device goes";
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Reset), 1u);
    EXPECT_EQ(recorder.m_pd3dDevice, nullptr);
    EXPECT_EQ(recorder.m_pD3D, nullptr);
    EXPECT_TRUE(recorder.hooks.empty()) << "the device objects were the close sequence's to release";
    const std::string text = log.NewText();
    EXPECT_NE(text.find("Release m_pd3dDevice\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Release m_pD3D\n"), std::string::npos) << text;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(recorder.m_hWnd, nullptr);

    // After a normal close nothing is left to release.
    recorder.Cleanup3DEnvironment();
    // The reset flag is still set, but with the device pointer null there is nothing to reset, so
    // the count stays at 1. Calling the clean-up twice therefore does no harm.
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Reset), 1u);
}

// The program manager's window as the embedded route finds it: it records what it is sent.
std::vector<MSG>& ProgramManagerMessages()
{
    // A window procedure is a plain function with no access to the fixture, so the messages are
    // kept in a static list that both can reach.
    static std::vector<MSG> messages;
    return messages;
}
LRESULT ProgramManagerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the default handling, so messages sent during the creation of the window are
    // in the list too.
    ProgramManagerMessages().push_back({window, message, wParam, lParam, 0, {}});
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ShutdownTest, OnTheEmbeddedRouteTheDesktopIsDrawnAgain)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ProgramManagerProcedure;
    windowClass.lpszClassName = "Progman";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND programManager = CreateWindowExA(0, "Progman", "Program Manager", WS_POPUP, 0, 0, 10, 10, nullptr,
                                          nullptr, nullptr, nullptr);
    ASSERT_NE(programManager, nullptr);
    // Counts the messages that match in number and both parameters, because the list also holds
    // ordinary window messages.
    auto refreshes = [] {
        int count = 0;
        for (const MSG& msg : ProgramManagerMessages())
            count += msg.message == 0x052C && msg.wParam == 13 && msg.lParam == 1;
        return count;
    };

    // This application has no device and no window, so the clean-up has nothing to release and the
    // two calls differ in the route flag alone.
    app = std::make_unique<CD3DApplication>();
    app->Cleanup3DEnvironment();
    EXPECT_EQ(refreshes(), 0) << "only the embedded route redraws the desktop";
    app->m_bEmbeddedRoute = true;
    app->Cleanup3DEnvironment();
    EXPECT_EQ(refreshes(), 1);
    DestroyWindow(programManager);
}

// Errors are shown in a message box the layer records for the session.
class ErrorMessageTest : public D3DAppFixture {
protected:
    void SetUp() override
    {
        D3DAppFixture::SetUp();
        // The record of message boxes outlasts a single test, so it is emptied before the tests
        // count boxes.
        Platform::ClearRecordedMessageBoxes();
        auto marking = std::make_unique<MarkingApp>();
        marking->m_strWindowTitle = "Glimm Wyldra 3D Screensaver";
        app = std::move(marking);
    }

    // Marks every text that passes through Localize.
    class MarkingApp : public CD3DApplication {
    public:
        // The angle brackets show in the finished text which parts were translated and which were
        // taken as they are.
        std::string Localize(const std::string& text) override { return "<" + text + ">"; }
    };

    // Takes at most one WM_CLOSE out of the queue, so calling it until it gives false tells how
    // often the message was posted.
    static bool TakeClose(HWND window)
    {
        MSG msg{};
        return PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
    }
};

TEST_F(ErrorMessageTest, TheMessageBoxShowsTheTextAndTheMainWindowCloses)
{
    HWND window = CreateRendererWindow("Renderer");
    app->m_hWnd = window;
    app->m_bActive = TRUE;
    // The code comes back unchanged, so a caller can report an error and return it in one
    // statement.
    EXPECT_EQ(app->DisplayErrorMsg(D3DAPPERR_NOWINDOWABLEDEVICES), D3DAPPERR_NOWINDOWABLEDEVICES);
    const std::vector<Platform::MessageBoxRecord> boxes = Platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Glimm Wyldra 3D Screensaver");
    // Only the closing sentence carries the brackets; the description of the error is shown
    // without passing through Localize.
    EXPECT_EQ(boxes[0].text,
              "This sample cannot run in a desktop\nwindow with the current display settings.\n"
              "Please change your desktop settings to a\n16- or 32-bit display mode and re-run "
              "this\nsample.\n\n<This screensaver will now exit.>");
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_FALSE(app->m_bActive);
    EXPECT_TRUE(TakeClose(window)) << "WM_CLOSE posted to the main window";
    EXPECT_FALSE(TakeClose(window)) << "once";
    DestroyWindow(window);
}

TEST_F(ErrorMessageTest, AnUnlistedCodeShowsTheGenericTextAndNoWindowIsClosedWithoutOne)
{
    app->m_bActive = TRUE;
    EXPECT_EQ(app->DisplayErrorMsg(E_FAIL), E_FAIL);
    const std::vector<Platform::MessageBoxRecord> boxes = Platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Generic application error. Enable\ndebug output for detailed information."
                             "\n\n<This screensaver will now exit.>");
    // The application is deactivated together with the closing of its main window. With no window
    // neither happens, and the error is just shown.
    EXPECT_TRUE(app->m_bActive) << "without a main window nothing is closed";
    MSG msg{};
    // A null window makes the search cover all windows of this thread, so a WM_CLOSE posted to any
    // of them would be found.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

TEST_F(ErrorMessageTest, TheMessageBoxGetsAtMost511Characters)
{
    class Verbose : public CD3DApplication {
    public:
        // 600 extra characters push the text past the limit of 511 whatever the error text itself
        // is, so the size below must come from cutting it.
        std::string Localize(const std::string& text) override { return text + std::string(600, 'x'); }
    };
    auto verbose = std::make_unique<Verbose>();
    verbose->DisplayErrorMsg(E_OUTOFMEMORY);
    const std::vector<Platform::MessageBoxRecord> boxes = Platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.size(), 511u);
    // This object never got a window title from SetUp, so the caption is the framework's default.
    EXPECT_EQ(boxes[0].caption, "D3D9 Application");
}

} // namespace
