// Dialog 199 as the crash report shows it: its template, where it stands, and what
// each way of ending it answers.
#include "D3DApplication/CrashDialogProc.h"

#include "Platform/Windows/DialogScript.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/SystemMetrics.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Script = Platform::DialogScript;

// Plays scripted users against the crash dialog and compares what ShowCrashDialog returns. The
// first two tests store their actions under kCrashDialogId before they open the dialog, and the
// fixture resets the script around each test so that no answer is left for the next one. The
// layout is measured inside a scripted action, because that is where the open dialog's window
// handle is at hand. The last test needs no dialog and calls CrashDialogProc directly.
class CrashDialog : public testing::Test {
protected:
    void SetUp() override { Script::Reset(); }
    void TearDown() override { Script::Reset(); }
};

std::string WindowText(HWND window)
{
    // GetWindowTextA cuts longer texts to 255 characters and the terminator. The longest label
    // compared here stays well below that, so a mismatch is a real difference and not a cut.
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The control's rectangle in the dialog's client area.
RECT ClientRect(HWND dialog, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    // GetWindowRect answers in screen coordinates and ScreenToClient converts one point at a time,
    // so both corners are moved. The width and height stay the same.
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

struct ExpectedControl {
    int id;
    const char* text;
    RECT units; // left, top, width, height in dialog units
};

TEST_F(CrashDialog, TemplateHoldsTheFourControlsAndStandsInTheScreensMiddle)
{
    // The order matters: the loop below walks the child windows from the first one on and compares
    // them with this array entry by entry.
    const ExpectedControl controls[] = {
        {202, "Send Error Report", {137, 65, 67, 14}},
        {200, "Don't send", {89, 65, 43, 14}},
        {201,
         "This 3D screensaver has encountered a problem\nand needs to close. We are sorry for the "
         "inconvenience.",
         {7, 7, 197, 24}},
        {203,
         "We have created an error report that you can send to us.\nWe will treat this report as "
         "confidencial and anonymous.\nPlease tell Tarnwick about this problem.",
         {7, 30, 197, 27}},
    };
    // The expectations in the scripted action count only if it runs. This flag makes the test fail
    // when the dialog ends without it.
    bool looked = false;
    Script::SetScript(kCrashDialogId,
                      {Script::Run([&](HWND dialog) {
                           looked = true;
                           EXPECT_EQ(WindowText(dialog), "Error");
                           // With left and top at 0, the mapped right and bottom are the width and
                           // height in pixels. They are compared with the client area, as caption
                           // and border come on top of the template's size.
                           RECT size{0, 0, 211, 86};
                           MapDialogRect(dialog, &size);
                           RECT client{};
                           GetClientRect(dialog, &client);
                           EXPECT_EQ(client.right, size.right);
                           EXPECT_EQ(client.bottom, size.bottom);

                           RECT window{};
                           GetWindowRect(dialog, &window);
                           const int width = window.right - window.left;
                           const int height = window.bottom - window.top;
                           // Screen and window are halved separately, which rounds differently
                           // from halving their difference: a screen of 1920 and a window of 331
                           // give 960 - 165 = 795, while (1920 - 331) / 2 would be 794.
                           EXPECT_EQ(window.left, GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2);
                           EXPECT_EQ(window.top, GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2);

                           HWND control = GetWindow(dialog, GW_CHILD);
                           for (const ExpectedControl& expected : controls) {
                               // A failed assertion leaves only this lambda, not the test body.
                               ASSERT_NE(control, nullptr) << expected.id;
                               EXPECT_EQ(GetDlgCtrlID(control), expected.id);
                               EXPECT_EQ(WindowText(control), expected.text);
                               // Position and size each become pixels, as a
                               // dialog's controls are made.
                               RECT pixels = expected.units;
                               // MapDialogRect scales right like left and bottom like top, so a
                               // width held in right is scaled correctly. With a horizontal base
                               // unit of 6, left 137 becomes 206 and width 67 becomes 101, an edge
                               // at 307; mapping the edge 204 directly would give 306.
                               MapDialogRect(dialog, &pixels);
                               const RECT placed = ClientRect(dialog, control);
                               EXPECT_EQ(placed.left, pixels.left) << expected.id;
                               EXPECT_EQ(placed.top, pixels.top) << expected.id;
                               EXPECT_EQ(placed.right - placed.left, pixels.right) << expected.id;
                               EXPECT_EQ(placed.bottom - placed.top, pixels.bottom) << expected.id;
                               control = GetWindow(control, GW_HWNDNEXT);
                           }
                           EXPECT_EQ(control, nullptr) << "no further control";
                           const LRESULT defaultButton = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                           // DM_GETDEFID packs two answers: the low word is the default button's
                           // id, the high word says that there is one.
                           EXPECT_EQ(LOWORD(static_cast<uintptr_t>(defaultButton)), kSendReportButton);
                           EXPECT_EQ(HIWORD(static_cast<uintptr_t>(defaultButton)), DC_HASDEFID);
                       }),
                       Script::Click(kDontSendButton)});
    EXPECT_EQ(ShowCrashDialog(), kDontSendButton);
    EXPECT_TRUE(looked);
}

TEST_F(CrashDialog, SendAnswers202AndEveryOtherEndAnswers200)
{
    const struct {
        const char* what;
        // An empty list is a dialog that nobody answers; it too has to end with kDontSendButton.
        std::vector<Script::Action> actions;
        INT_PTR result;
    } cases[] = {
        {"Send Error Report", {Script::Click(kSendReportButton)}, kSendReportButton},
        {"Don't send", {Script::Click(kDontSendButton)}, kDontSendButton},
        {"Escape", {Script::Key(VK_ESCAPE)}, kDontSendButton},
        {"closing", {Script::Close()}, kDontSendButton},
        {"nobody there", {}, kDontSendButton},
    };
    for (const auto& c : cases) {
        Script::SetScript(kCrashDialogId, c.actions);
        EXPECT_EQ(ShowCrashDialog(), c.result) << c.what;
    }
}

TEST_F(CrashDialog, OtherMessagesAreLeftToTheDialogManager)
{
    // FALSE tells the dialog manager that the message was not handled. 1234 is no control of the
    // template, and neither call may need a window, since none is passed.
    EXPECT_EQ(CrashDialogProc(nullptr, WM_COMMAND, 1234, 0), FALSE);
    EXPECT_EQ(CrashDialogProc(nullptr, WM_PAINT, 0, 0), FALSE);
}

} // namespace
