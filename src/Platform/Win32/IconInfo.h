// The images behind icons and cursors: GetIconInfo hands out their bitmaps, which
// the GDI calls (Gdi.h) read and free.
//
// Cursors here are the predefined ones of LoadCursorA; each has the standard
// arrow's image, a monochrome cursor of 32x32 pixels with its hot spot at the
// tip (0, 0). As on the system, a monochrome cursor has no colour bitmap: its mask
// bitmap is twice as tall, the AND mask above the XOR mask.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Gdi.h"

struct ICONINFO {
    BOOL fIcon; // FALSE for a cursor
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor; // NULL for a monochrome cursor
};
using PICONINFO = ICONINFO*;

inline constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;

// New bitmaps of the cursor's image, owned by the caller (DeleteObject). FALSE with
// ERROR_INVALID_CURSOR_HANDLE for a handle that is no cursor of LoadCursorA.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
