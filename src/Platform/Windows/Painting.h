// Painting a window: BeginPaint and EndPaint give a device context on the
// window's surface (WindowSurface.h) of its client size; EndPaint shows the
// surface in the window's X11 window when it has one.
//
// Brushes are the system colours' (a colour index + 1, as a class brush is
// given) and the stock brushes; the layer makes no other brushes.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

using COLORREF = DWORD;

// System colours.
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase; // the background still needs erasing: WM_ERASEBKGND left it
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Sends WM_ERASEBKGND with the context and validates the window. Null for a
// window of another process or none.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

// The colour (0x00BBGGRR) of a system colour; 0 for an index the layer does not know.
COLORREF GetSysColor(int nIndex);
// Fills with a system colour's or a stock brush; 0 for another brush or context.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);

namespace Platform::Windowing {

// The default erase: the client area in the class brush. False when the class
// has none.
bool EraseWithClassBrush(HWND hwnd, HDC hdc);

} // namespace Platform::Windowing
