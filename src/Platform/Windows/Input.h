// The mouse cursor and the user's input.
//
// There is no mouse or keyboard driver behind the layer: input comes from the X11
// window when there is a display, and from tests through Platform::Input. Either
// way it reaches the queue of the window's thread as the messages a real device
// gives, the key table of GetKeyState (Keyboard.h) and the last-input tick.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

// The cursor's position in screen coordinates; starts at the primary monitor's
// centre.
BOOL GetCursorPos(LPPOINT lpPoint);
// Moves the cursor; the window under it gets WM_MOUSEMOVE as with a real mouse.
BOOL SetCursorPos(int X, int Y);
// The previous cursor; NULL hides the cursor over the process's windows.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// Adds one to (bShow) or takes one from the display count and returns the new
// count; the cursor shows while the count is 0 or more. It starts at 0.
int ShowCursor(BOOL bShow);

// The window under a point of the screen: the top visible top-level window of
// the process that contains it, or its deepest visible child there.
HWND WindowFromPoint(POINT Point);

struct LASTINPUTINFO {
    UINT cbSize;
    DWORD dwTime;
};
using PLASTINPUTINFO = LASTINPUTINFO*;

// The GetTickCount of the last key, button or mouse movement; the time of the
// first question when there has been no input yet. FALSE with
// ERROR_INVALID_PARAMETER unless cbSize is the record's size.
BOOL GetLastInputInfo(PLASTINPUTINFO plii);

namespace Platform::Input {

// What the user's devices would do. A key goes to the key table of GetKeyState
// and, as WM_KEYDOWN / WM_KEYUP (WM_SYS* while Alt is down) with the virtual-key
// code, to the window with the keyboard focus (else the foreground window). The
// mouse moves the cursor and goes, as WM_MOUSEMOVE or the button messages with
// client coordinates, to the window under the cursor after WM_SETCURSOR. Each
// sets the last-input tick.
void KeyDown(int virtualKey);
void KeyUp(int virtualKey);
void MouseMove(int x, int y);
enum class Button { Left, Right, Middle };
void ButtonDown(Button button);
void ButtonUp(Button button);

// Another program takes the foreground: the windows of the foreground window's
// thread get WM_ACTIVATEAPP with wParam FALSE and no window is in the
// foreground any more.
void LoseFocus();

// How long the user has been idle, for tests: the last-input tick.
void SetLastInputTick(DWORD tick);

} // namespace Platform::Input
