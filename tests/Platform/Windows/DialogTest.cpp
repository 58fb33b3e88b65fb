// Modal dialogs from templates: the loop, the keys, nesting and the end.
#include "DialogTestSupport.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/SystemMetrics.h"
#include "Platform/Windows/WindowText.h"

#include <gtest/gtest.h>

namespace {

using namespace DialogTest;
namespace Script = Platform::DialogScript;

using DialogFixture = Fixture;

// The buffer starts zeroed, so a call that writes nothing gives an empty string. A class name
// longer than 63 characters would come back cut.
std::string ClassName(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Same scheme as ClassName with room for 127 characters. A control without text gives "", which is
// what the table of controls below compares with.
std::string Text(HWND window)
{
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_F(DialogFixture, ResultIsWhatEndDialogGave)
{
    // The steps have to be queued before RunDialog, since that call returns only after the dialog
    // has ended. The value 42 is neither IDOK nor IDCANCEL, so it can come only from this
    // EndDialog.
    Script::QueueForNextDialog({Script::Run([](HWND dialog) { EndDialog(dialog, 42); })});
    EXPECT_EQ(RunDialog(kControlsDialog, nullptr, 0x1234), 42);
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().front().message, WM_INITDIALOG);
    EXPECT_EQ(Log().front().lParam, 0x1234);
    EXPECT_FALSE(IsWindow(Log().front().dialog)) << "the dialog is destroyed when its loop ends";
}

TEST_F(DialogFixture, MissingTemplateGivesMinusOne)
{
    // No template has this id, so the call fails before a window exists. That is why the procedure
    // logs nothing, not even WM_INITDIALOG.
    EXPECT_EQ(RunDialog(999), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_TRUE(Log().empty());
}

TEST_F(DialogFixture, ControlsAreChildrenInTemplateOrderWithTheirClassesAndTexts)
{
    struct Expected {
        int id;
        const char* className;
        const char* text;
    };
    // The order matters: the walk below compares by position. The entry with id -1 is the group
    // box, which GetDlgItem could not usefully look up, so the walk goes over siblings instead.
    const Expected expected[] = {
        {-1, "Button", "Options"},
        {kCheckBox, "Button", "Enable sounds"},
        {kComboBox, "ComboBox", ""},
        {kTrackbar, "msctls_trackbar32", ""},
        {kListView, "SysListView32", ""},
        {kLabel, "Static", "First line\nsecond line"},
        {kNestedButton, "Button", "Nested..."},
        {kDisabledButton, "Button", "Disabled"},
        {IDOK, "Button", "OK"},
        {IDCANCEL, "Button", "Cancel"},
    };
    // The lambda may capture locals by reference because it runs inside RunDialog, while this
    // test's frame is still alive.
    Script::QueueForNextDialog({Script::Run([&](HWND dialog) {
        EXPECT_EQ(ClassName(dialog), "#32770");
        EXPECT_EQ(Text(dialog), "Controls");
        size_t index = 0;
        for (HWND child = GetWindow(dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT), ++index) {
            // Keeps a surplus child from reading past the table. A failed ASSERT leaves just the
            // lambda, so the dialog still gets its end; the count check after the loop catches
            // children that are missing.
            ASSERT_LT(index, std::size(expected));
            EXPECT_EQ(GetDlgCtrlID(child), expected[index].id) << index;
            EXPECT_EQ(ClassName(child), expected[index].className) << index;
            EXPECT_EQ(Text(child), expected[index].text) << index;
        }
        EXPECT_EQ(index, std::size(expected));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDisabledButton)));
        // The mask leaves one bit, so other extended styles the list view may have do not disturb
        // the comparison.
        EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, kListView), GWL_EXSTYLE) & WS_EX_CLIENTEDGE,
                  LONG(WS_EX_CLIENTEDGE));
    })});
    RunDialog(kControlsDialog);
}

TEST_F(DialogFixture, DialogUnitsBecomePixelsOfTheHeadlessFont)
{
    Script::QueueForNextDialog({Script::Run([](HWND dialog) {
        // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of
        // the base height: 200 * 6 / 4 = 300 and 120 * 13 / 8 = 195.
        EXPECT_EQ(GetDialogBaseUnits(), MAKELPARAM(6, 13));
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, 300) << "200 units of a 6-pixel average character";
        EXPECT_EQ(client.bottom, 195) << "120 units of a 13-pixel character height";
        RECT button{};
        GetWindowRect(GetDlgItem(dialog, IDOK), &button);
        // 75 pixels are 50 units, 50 * 6 / 4. The height of 23 shows rounding to the nearest
        // pixel: 14 units come to 14 * 13 / 8 = 22.75, which cutting off would make 22.
        EXPECT_EQ(button.right - button.left, 75);
        EXPECT_EQ(button.bottom - button.top, 23);
        RECT window{};
        GetWindowRect(dialog, &window);
        // Compares the middle of the window with the middle of the screen, so the width of the
        // frame does not enter into it. The vertical position is not checked.
        EXPECT_EQ((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2) << "DS_CENTER";
    })});
    RunDialog(kControlsDialog);
}

TEST_F(DialogFixture, InitDialogTrueFocusesTheFirstTabStopAndTabSkipsDisabledOnes)
{
    std::vector<int> focused;
    // Steps run in order, so each Run sees the focus as the Tab presses before it left it. No step
    // ends the dialog; it closes once the script is used up, and the result is of no interest
    // here.
    Script::QueueForNextDialog({Script::Run([&](HWND) { focused.push_back(GetDlgCtrlID(GetFocus())); }),
                                Script::Key(VK_TAB), Script::Key(VK_TAB), Script::Key(VK_TAB),
                                Script::Key(VK_TAB),
                                Script::Run([&](HWND) { focused.push_back(GetDlgCtrlID(GetFocus())); }),
                                Script::Key(VK_TAB), Script::Key(VK_TAB), Script::Key(VK_TAB),
                                Script::Run([&](HWND) { focused.push_back(GetDlgCtrlID(GetFocus())); })});
    RunDialog(kControlsDialog);
    // Check box, combo box, trackbar, list view, "Nested...", (not "Disabled"), OK,
    // Cancel, then round to the check box.
    EXPECT_EQ(focused, (std::vector<int>{kCheckBox, kNestedButton, kCheckBox}));
}

TEST_F(DialogFixture, KeysGiveOkAndCancel)
{
    struct Case {
        int key;
        INT_PTR result;
    };
    for (const Case& c : {Case{VK_RETURN, IDOK}, Case{VK_ESCAPE, IDCANCEL}}) {
        // Both cases share one log and Commands() reads all of it, so the first case's click must
        // go before the second runs.
        Log().clear();
        Script::QueueForNextDialog({Script::Key(c.key)});
        EXPECT_EQ(RunDialog(kControlsDialog), c.result) << c.key;
        // Comparing the whole list also proves that the key gave a single click and no second
        // notification.
        EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{int(c.result), BN_CLICKED}})) << c.key;
    }
}

TEST_F(DialogFixture, EnterClicksTheFocusedPushButtonInsteadOfTheDefault)
{
    // The focus has to move before the key arrives. With the focus left on the check box, Enter
    // would give IDOK, as in the test above.
    Script::QueueForNextDialog(
        {Script::Run([](HWND dialog) { SetFocus(GetDlgItem(dialog, IDCANCEL)); }), Script::Key(VK_RETURN)});
    EXPECT_EQ(RunDialog(kControlsDialog), IDCANCEL);
}

TEST_F(DialogFixture, UnhandledCloseGivesCancel)
{
    // DefaultHandling returns FALSE for WM_CLOSE, so the dialog's own processing turns it into a
    // click on Cancel. That WM_COMMAND then comes back to DefaultHandling, which ends the dialog
    // with IDCANCEL.
    Script::QueueForNextDialog({Script::Close()});
    EXPECT_EQ(RunDialog(kControlsDialog), IDCANCEL);
    EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
}

// An empty script must not leave a test hanging in the modal loop. The count makes sure that the
// idle loop asks once and does not repeat WM_CLOSE on every round.
TEST_F(DialogFixture, NothingQueuedClosesTheDialogOnceIdle)
{
    EXPECT_EQ(RunDialog(kControlsDialog), IDCANCEL);
    const auto closes =
        std::count_if(Log().begin(), Log().end(), [](const Received& r) { return r.message == WM_CLOSE; });
    EXPECT_EQ(closes, 1);
}

TEST_F(DialogFixture, DialogThatIgnoresTheCloseStillEnds)
{
    // Claims the close and the commands as handled but never calls EndDialog, so neither can end
    // the dialog through the procedure. The loop has to finish by itself, and still with IDCANCEL.
    CurrentHandler() = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
        return message == WM_INITDIALOG || message == WM_COMMAND || message == WM_CLOSE;
    };
    EXPECT_EQ(RunDialog(kControlsDialog), IDCANCEL);
}

TEST_F(DialogFixture, NestedDialogIsActiveAndItsEndResumesTheOuterLoop)
{
    HWND outer = nullptr;
    HWND activeInside = nullptr;
    // Starts with the value the test must not find, so a script step that never ran fails the
    // check below.
    bool outerEnabledInside = true;
    INT_PTR innerResult = 0;
    // One handler serves both dialogs, since RunDialog gives them the same procedure. The inner
    // dialog's OK falls through to DefaultHandling and ends the inner one, because the handle
    // passed on is the one that got the message.
    CurrentHandler() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == kNestedButton) {
            // Blocks inside the outer dialog's WM_COMMAND. The outer script cannot go on until the
            // inner loop has returned its result.
            innerResult = RunDialog(kInnerDialog, dialog);
            return TRUE;
        }
        return DefaultHandling(dialog, message, wParam, lParam);
    };
    // These steps are tied to the template id. Queued steps go to the dialog started next, which
    // here is the outer one.
    Script::SetScript(kInnerDialog, {Script::Run([&](HWND inner) {
                                         activeInside = GetActiveWindow() == inner ? inner : nullptr;
                                         outerEnabledInside = IsWindowEnabled(outer);
                                     }),
                                     Script::Key(VK_RETURN)});
    bool outerActiveAfter = false;
    // The outer handle must be stored before the click, because the inner script reads it to ask
    // whether the owner is disabled.
    Script::QueueForNextDialog({Script::Run([&](HWND dialog) { outer = dialog; }),
                                Script::Click(kNestedButton), Script::Run([&](HWND dialog) {
                                    outerActiveAfter = GetActiveWindow() == dialog && IsWindowEnabled(dialog);
                                }),
                                Script::Key(VK_ESCAPE)});
    EXPECT_EQ(RunDialog(kControlsDialog), IDCANCEL);
    EXPECT_NE(activeInside, nullptr) << "the inner dialog is the active window";
    EXPECT_FALSE(outerEnabledInside) << "the owner is disabled while the inner dialog runs";
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_TRUE(outerActiveAfter);
}

TEST_F(DialogFixture, QuitEndsTheLoopAndIsPostedAgain)
{
    Script::QueueForNextDialog({Script::Run([](HWND) { PostQuitMessage(3); })});
    // A loop ended by WM_QUIT gives 0 and not the exit code 3. The code travels on in the message
    // posted again, so that a loop further out can end as well.
    EXPECT_EQ(RunDialog(kControlsDialog), 0);
    MSG message{};
    // PM_REMOVE takes the message off the thread's queue; left there, it would end the loop of the
    // next dialog test.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(DialogFixture, OwnerIsDisabledMeanwhileAndEnabledAfter)
{
    ASSERT_TRUE(InitCommonControlsEx(nullptr));
    const HWND owner = CreateWindowExA(0, kDialogClassName, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // Starts as true so that the check fails if the step never runs.
    bool enabledInside = true;
    Script::QueueForNextDialog({Script::Run([&](HWND) { enabledInside = IsWindowEnabled(owner); })});
    RunDialog(kControlsDialog, owner);
    EXPECT_FALSE(enabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The end of the dialog enables its owner but does not destroy it, so the test has to.
    DestroyWindow(owner);
}

} // namespace
