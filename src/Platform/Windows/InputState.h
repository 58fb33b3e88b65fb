// The cursor and input state the input calls share.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <mutex>

namespace Platform::Windowing {

struct CursorState {
    std::mutex mutex;
    POINT position{};
    HCURSOR shape = nullptr;
    int displayCount = 0;
};

CursorState& Cursor();
// Moves the cursor; WM_MOUSEMOVE goes to the window under it when it moved.
void MoveCursor(POINT position);

// The input sources' common path: the key table, the last-input tick and the
// message for the window. A null target is the window with the keyboard focus.
void DeliverKey(HWND target, int virtualKey, bool down);
// A mouse button (MK_LBUTTON, MK_RBUTTON or MK_MBUTTON) at the cursor.
void DeliverButton(WPARAM button, bool down);
// The cursor moved as the user moved it.
void DeliverMouseMove(POINT position);
// The program lost the foreground to another one.
void DeliverFocusLoss();

} // namespace Platform::Windowing
