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

} // namespace Platform::Windowing
