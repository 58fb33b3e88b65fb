// What the window calls share beyond the table: the frame a style draws around
// the client area, and which window is in the foreground.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

namespace Platform::Windowing {

// How far the frame of a window of that style reaches out of its client area on
// each side (all 0 for WS_POPUP without border).
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);

// The foreground window; changing it sends WM_ACTIVATEAPP to the threads that
// gain and lose it when they differ.
HWND Foreground();
void ChangeForeground(HWND hwnd);

} // namespace Platform::Windowing
