// Dialogs on the GTK view, on a private X server: each case runs in a child process
// of its own, since GTK binds a process to one display for its life.
#include "Platform/ChildProcessHelper.h"
#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Files/Resources.h"
#include "Platform/Gtk/GtkViewTesting.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/DialogScript.h"
#include "Platform/Windows/DialogView.h"
#include "Platform/Windows/Icons.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/NativeWindow.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace Script = Platform::DialogScript;

constexpr int kControlsDialog = 2003;
constexpr int kCheckBox = 10;
constexpr WORD kIcon = 102;
constexpr DWORD kUserWait = 5000;

// What the dialog procedure saw, shared with the wait in HasClick and the final check. It is never
// cleared, which works because each case has a process of its own.
struct Observed {
    std::vector<UINT> checkStatesInClick;
};
Observed g_observed;

INT_PTR RecordingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // With an empty setting the dialog keeps the title it was created with, which the first
        // test expects to be "Controls".
        const std::string caption = ChildProcessTest::Setting("GLIMM_TEST_CAPTION");
        if (!caption.empty())
            SetWindowTextA(dialog, caption.c_str());
        // Zero sizes together with LR_DEFAULTSIZE ask for the system's icon size. HasIcon later
        // checks that the view picked this icon up.
        SendMessageA(dialog, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIcon),
                                                         IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
        return TRUE;
    }
    // The state is read while the notification is being handled, which shows whether the box has
    // already toggled by the time BN_CLICKED arrives.
    if (message == WM_COMMAND && LOWORD(wParam) == kCheckBox && HIWORD(wParam) == BN_CLICKED)
        g_observed.checkStatesInClick.push_back(IsDlgButtonChecked(dialog, kCheckBox));
    // Enter reaches the dialog as IDOK. The id given to EndDialog becomes the result of
    // DialogBoxParamA, which the child compares with IDOK.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

POINT Centre(const RECT& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Condition for PumpUntil, which hands over an untyped pointer; this one needs no argument.
bool HasClick(void*)
{
    return !g_observed.checkStatesInClick.empty();
}

// Condition for PumpUntil: the check box has a screen rectangle wider than one pixel. Clicking
// earlier would aim at a control that has no real place yet.
bool Shown(void* dialog)
{
    const auto rect =
        Platform::GtkView::ScreenRectOfControl(GetDlgItem(static_cast<HWND>(dialog), kCheckBox));
    return rect && rect->right - rect->left > 1;
}

void WriteScreenshot(HWND dialog, const std::string& path)
{
    RECT area{};
    GetWindowRect(dialog, &area);
    RECT client{};
    GetClientRect(dialog, &client);
    // Maps the client area's corner to the screen, so the capture covers the dialog's content
    // without its frame.
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    const auto capture = Platform::NativeTest::CaptureScreen(
        {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom});
    // A failed assertion leaves only this function; the caller carries on, and the failure is
    // noticed after its last step.
    ASSERT_TRUE(capture);
    // The row pitch is width * 4, as each pixel takes four bytes.
    const auto png = Platform::EncodePng(reinterpret_cast<const BYTE*>(capture->pixels.data()),
                                         capture->width * 4, capture->width, capture->height);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The child: a user clicks the check box and presses Enter.
void ClickAndEnter()
{
    // The sandbox of every test process starts without a display, in English.
    setenv("GLIMM_DISPLAY", ChildProcessTest::Setting("GLIMM_TEST_DISPLAY").c_str(), 1);
    // The environment has to be complete before ActiveDialogView is first asked for, as the
    // process stays with the display it opens.
    setenv("GLIMM_LOCALE", ChildProcessTest::Setting("GLIMM_TEST_LOCALE").c_str(), 1);
    ASSERT_NE(Platform::ActiveDialogView(), nullptr) << "the view shows on the display";
    const std::string expectedTitle = ChildProcessTest::Setting("GLIMM_TEST_TITLE");
    const std::string screenshot = ChildProcessTest::Setting("GLIMM_TEST_SCREENSHOT");
    // The user's part, run while the dialog is open. ASSERT returns from this lambda only, so its
    // caller has to look for failures itself.
    const auto act = [&](HWND dialog) {
        ASSERT_TRUE(Platform::GtkView::PumpUntil(&Shown, dialog, kUserWait));
        EXPECT_EQ(Platform::GtkView::TitleOf(dialog), expectedTitle);
        EXPECT_TRUE(Platform::GtkView::HasIcon(dialog)) << "the icon WM_SETICON stored";
        const auto box = Platform::GtkView::ScreenRectOfControl(GetDlgItem(dialog, kCheckBox));
        ASSERT_TRUE(box);
        ASSERT_TRUE(Platform::NativeTest::Click(Centre(*box)));
        // Waiting for the click to be handled keeps Enter from closing the dialog first, and lets
        // the screenshot show the box after the click.
        ASSERT_TRUE(Platform::GtkView::PumpUntil(&HasClick, nullptr, kUserWait)) << "no BN_CLICKED";
        WriteScreenshot(dialog, screenshot);
        ASSERT_TRUE(Platform::NativeTest::PressKey(VK_RETURN));
    };
    // Queued beforehand because DialogBoxParamA does not return until the dialog ends. If a step
    // failed, Enter may never be pressed, and without EndDialog the modal loop would keep running;
    // IDABORT then also fails the comparison with IDOK.
    Script::QueueForNextDialog({Script::Run([&](HWND dialog) {
        act(dialog);
        if (::testing::Test::HasFailure())
            EndDialog(dialog, IDABORT); // nobody would press Enter
    })});
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kControlsDialog), nullptr,
                              &RecordingProcedure, 0),
              IDOK);
    // Comparing the whole list also proves there was exactly one click notification, and that it
    // found the box checked.
    EXPECT_EQ(g_observed.checkStatesInClick, (std::vector<UINT>{BST_CHECKED}));
}
// Registers the body under the name that RunChild passes to StartChild; the two strings must
// match.
const TestSupport::ChildProcessBody g_clickAndEnter("GtkClickAndEnter", &ClickAndEnter);

class GtkDialogViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        m_server = std::make_unique<TestSupport::XvfbServer>();
        ASSERT_FALSE(m_server->Display().empty()) << "Xvfb did not start";
    }

    // Runs the child on this test's display and returns its result, 0 for success. The settings
    // travel as environment variables, and the memory backend of GSettings keeps the child apart
    // from the desktop settings of whoever runs the test.
    DWORD RunChild(const std::string& locale, const std::string& caption, const std::string& title,
                   const std::string& screenshot)
    {
        PROCESS_INFORMATION child =
            ChildProcessTest::StartChild("GtkClickAndEnter", {{"GLIMM_TEST_DISPLAY", m_server->Display()},
                                                              {"GSETTINGS_BACKEND", "memory"},
                                                              {"GLIMM_TEST_LOCALE", locale},
                                                              {"GLIMM_TEST_CAPTION", caption},
                                                              {"GLIMM_TEST_TITLE", title},
                                                              {"GLIMM_TEST_SCREENSHOT", screenshot}});
        return ChildProcessTest::FinishChild(child);
    }

    // Has to stay alive while a child runs, since the child draws on its display.
    std::unique_ptr<TestSupport::XvfbServer> m_server;
};

TEST_F(GtkDialogViewTest, UserClicksTheCheckBoxAndPressesEnter)
{
    const std::filesystem::path screenshot = std::filesystem::path(::testing::TempDir()) / "gtk-dialog.png";
    // Removes the picture of an earlier run, so that a file found afterwards was written by this
    // one.
    std::filesystem::remove(screenshot);
    EXPECT_EQ(RunChild("en_US", "", "Controls", screenshot.string()), 0u);
    // file_size throws for a missing file; counting that case as 0 turns it into an ordinary
    // failure.
    EXPECT_GT(std::filesystem::exists(screenshot) ? std::filesystem::file_size(screenshot) : 0u, 0u);
}

// The caption goes in as nine single bytes and the title is expected back as UTF-8, two bytes per
// letter: 0xCD has to arrive as "Н". This works only if the text is converted by the code page of
// the ru_RU locale.
TEST_F(GtkDialogViewTest, CyrillicCaptionOfCodePage1251)
{
    const std::filesystem::path screenshot =
        std::filesystem::path(::testing::TempDir()) / "gtk-dialog-ru.png";
    // "Настройки" in Windows-1251.
    EXPECT_EQ(RunChild("ru_RU", "\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8", "Настройки", screenshot.string()),
              0u);
}

} // namespace
