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
