// The ATL/WTL window and dialog classes over the layer's windows and dialogs.
#include "Platform/Atl.h"
#include "DialogTestSupport.h"
#include "Platform/Windows/Keyboard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace DialogTest;
namespace Script = Platform::DialogScript;

// A modal dialog that keeps what it saw in WM_INITDIALOG and counts its final message, so a test
// can check both after DoModal has returned. CDialogImpl finds the dialog template through the IDD
// constant of the derived class.
class TestDialog : public ATL::CDialogImpl<TestDialog> {
public:
    static constexpr int IDD = kControlsDialog;

    HWND handleAtInit = nullptr;
    LPARAM initParam = 0;
    int finalMessages = 0;

    BOOL ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD) override
    {
        if (message == WM_INITDIALOG) {
            // Copied now, because m_hWnd is null again once the dialog has closed.
            handleAtInit = m_hWnd;
            initParam = lParam;
            // The result TRUE lets the dialog manager set the default focus; the return value TRUE
            // says that the message was handled.
            result = TRUE;
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(IDOK);
            return TRUE;
        }
        return FALSE;
    }
    void OnFinalMessage(HWND) override { ++finalMessages; }
};

// Handles WM_CREATE alone and leaves the other messages to the default procedure by returning
// FALSE.
class TestWindow : public ATL::CWindowImpl<TestWindow> {
public:
    int creates = 0;
    int finalMessages = 0;

    BOOL ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT& result, DWORD) override
    {
        if (message != WM_CREATE)
            return FALSE;
        ++creates;
        // Zero lets the creation go on; -1 would make it fail.
        result = 0;
        return TRUE;
    }
    void OnFinalMessage(HWND) override { ++finalMessages; }
};

using AtlFixture = Fixture;

TEST_F(AtlFixture, DialogRunsModallyOnItsTemplateAndForgetsItsWindow)
{
    TestDialog dialog;
    // Queued first, because DoModal does not return until the dialog ends. The Return key arrives
    // as the IDOK command, which calls EndDialog.
    Script::QueueForNextDialog({Script::Key(VK_RETURN)});
    EXPECT_EQ(dialog.DoModal(nullptr, 7), IDOK);
    EXPECT_NE(dialog.handleAtInit, nullptr) << "bound before WM_INITDIALOG";
    EXPECT_EQ(dialog.initParam, 7);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.finalMessages, 1);
}

TEST_F(AtlFixture, WindowGetsAGeneratedClassAndTheTraitsStyle)
{
    ASSERT_TRUE(InitCommonControlsEx(nullptr));
    const HWND parent = CreateWindowExA(0, kDialogClassName, "parent", WS_POPUP, 0, 0, 100, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    TestWindow window;
    const HWND created = window.Create(parent, {0, 0, 40, 30}, "", WS_CHILD | WS_VISIBLE);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(window.m_hWnd, created);
    EXPECT_EQ(window.creates, 1) << "WM_CREATE reaches the message map";
    char name[64] = {};
    GetClassNameA(created, name, sizeof name);
    // Only the four characters of the prefix are compared, since the rest of a generated class
    // name varies.
    EXPECT_EQ(std::strncmp(name, "ATL:", 4), 0) << name;
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(nullptr, name, &info));
    EXPECT_EQ(info.style, UINT(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
    EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(GetWindowLongA(created, GWL_STYLE) & WS_CHILD, LONG(WS_CHILD));
    // Destroying the parent destroys its child too, so the final message and the cleared handle
    // come without a call on window itself.
    DestroyWindow(parent);
    EXPECT_EQ(window.finalMessages, 1);
    EXPECT_EQ(window.m_hWnd, nullptr);
}

TEST_F(AtlFixture, MessageLoopRunsUntilQuit)
{
    WTL::CAppModule module;
    EXPECT_EQ(module.Init(nullptr, GetModuleHandleA(nullptr)), S_OK);
    WTL::CMessageLoop loop;
    EXPECT_TRUE(module.AddMessageLoop(&loop));
    EXPECT_EQ(module.GetMessageLoop(), &loop);
    // The quit message is already in the queue when Run starts, so the loop ends and returns the
    // exit code 5 instead of waiting.
    PostQuitMessage(5);
    EXPECT_EQ(loop.Run(), 5);
    // Removed before module.Term() and before loop goes out of scope, as the module holds only a
    // pointer to it.
    EXPECT_TRUE(module.RemoveMessageLoop());
    module.Term();
}

} // namespace
