// Input injected as the user's devices would give it, and the cursor.
#include "Platform/Windows/Input.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/Keyboard.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace WindowTest;

class InputTest : public Fixture {
protected:
    void TearDown() override
    {
        // The key table outlives a test. The Alt test leaves two keys down, which would turn the
        // next test's keys into system keys.
        Platform::Keyboard::Reset();
        Fixture::TearDown();
    }
};

TEST_F(InputTest, AKeyPressReachesTheQueueTheKeyTableAndTheIdleClock)
{
    // Sleep moves this clock and does not wait, so the idle time can be compared exactly and not
    // within a tolerance.
    Platform::TestClock::Scope clock;
    const HWND window = Create(WS_POPUP | WS_VISIBLE);
    // The size must be filled in before the call; the last check of this test shows a zero size
    // being refused.
    LASTINPUTINFO before{sizeof(LASTINPUTINFO), 0};
    ASSERT_TRUE(GetLastInputInfo(&before));
    Sleep(250);

    Platform::Input::KeyDown(VK_ESCAPE);
    // The high bit of the state, and so a negative value, means the key is down. It is set before
    // any message is pumped.
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    LASTINPUTINFO after{sizeof(LASTINPUTINFO), 0};
    ASSERT_TRUE(GetLastInputInfo(&after));
    EXPECT_EQ(after.dwTime, before.dwTime + 250);
    Platform::Input::KeyUp(VK_ESCAPE);
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0);

    PumpAll();
    const auto downs = Messages(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, window);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(Messages(WM_KEYUP).size(), 1u);
    // Escape has a character of its own, made from the key going down. The release adds none.
    EXPECT_EQ(Messages(WM_CHAR).size(), 1u) << "TranslateMessage made the character";

    LASTINPUTINFO wrongSize{0, 0};
    EXPECT_FALSE(GetLastInputInfo(&wrongSize));
}

TEST_F(InputTest, AltTurnsKeysIntoSystemKeys)
{
    Create(WS_POPUP | WS_VISIBLE);
    // Alt itself is expected as a plain WM_KEYDOWN. Tab, pressed while Alt is held, becomes the
    // single WM_SYSKEYDOWN.
    Platform::Input::KeyDown(VK_MENU);
    Platform::Input::KeyDown(VK_TAB);
    PumpAll();
    EXPECT_EQ(Messages(WM_SYSKEYDOWN).size(), 1u);
    ASSERT_EQ(Messages(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Messages(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_MENU));
}

TEST_F(InputTest, TheMouseReachesTheWindowUnderTheCursorInClientCoordinates)
{
    const HWND back = Create(WS_POPUP | WS_VISIBLE, 0, {0, 0, 400, 400});
    // Lies over part of the other window, so the point (150, 150) is inside both and the order of
    // the windows decides.
    const HWND front = Create(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, {100, 100, 200, 200});
    EXPECT_EQ(WindowFromPoint({150, 150}), front);
    EXPECT_EQ(WindowFromPoint({50, 50}), back);
    EXPECT_EQ(WindowFromPoint({500, 500}), nullptr);

    Platform::Input::MouseMove(150, 160);
    // Repeats the position on purpose; it must not add a third WM_MOUSEMOVE.
    Platform::Input::MouseMove(150, 160);
    // Pressed over the front window and held while the cursor goes to the back one. The press is
    // reported to the front window, and the second move carries MK_RBUTTON.
    Platform::Input::ButtonDown(Platform::Input::Button::Right);
    Platform::Input::MouseMove(10, 20);
    PumpAll();
    const auto moves = Messages(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u) << "a move to the same place is no move";
    EXPECT_EQ(moves[0].hwnd, front);
    // Client coordinates count from the window's corner: 150 - 100 = 50 and 160 - 100 = 60.
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(moves[1].hwnd, back);
    EXPECT_EQ(moves[1].wParam, MK_RBUTTON);
    ASSERT_EQ(Messages(WM_RBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Messages(WM_RBUTTONDOWN)[0].hwnd, front);
    ASSERT_FALSE(Messages(WM_SETCURSOR).empty());
    EXPECT_EQ(LOWORD(Messages(WM_SETCURSOR)[0].lParam), HTCLIENT);
    Platform::Input::ButtonUp(Platform::Input::Button::Right);

    // The cursor position is in screen coordinates and stays at the last move.
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 10);
    EXPECT_EQ(cursor.y, 20);
}

TEST_F(InputTest, LosingTheForegroundSendsActivateAppFalse)
{
    const HWND window = Create(WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(GetForegroundWindow(), window);
    // Showing the window has already activated the program once. That message is the baseline for
    // the count of two after the focus is lost.
    ASSERT_EQ(Messages(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(Messages(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(TRUE)) << "the program became active";
    Platform::Input::LoseFocus();
    const auto activations = Messages(WM_ACTIVATEAPP);
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[1].wParam, static_cast<WPARAM>(FALSE));
    // No window of this program takes over the foreground, so the answer is null and not the old
    // window.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(InputTest, CursorShapeAndDisplayCount)
{
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_EQ(GetCursor(), arrow) << "the arrow at first";
    // SetCursor returns the shape it replaces; null is a valid shape and means no cursor.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(GetCursor(), nullptr);
    // ShowCursor returns the new value of a counter that starts at 0. Two hides and two shows lead
    // through -1, -2 and -1 back to 0, which leaves it balanced for other tests.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    // Puts the starting shape back, as the first check of this test expects the arrow.
    SetCursor(arrow);
    ASSERT_TRUE(SetCursorPos(640, 360));
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 640);
}

} // namespace
