// The images behind icons and cursors: GetIconInfo hands out their bitmaps and
// GetDIBits reads a bitmap's pixels, with the device contexts and object calls
// that go with them.
//
// Cursors here are the predefined ones of LoadCursorA; each has the standard
// arrow's image, a monochrome cursor of 32x32 pixels with its hot spot at the
// tip (0, 0). As on the system, a monochrome cursor has no colour bitmap: its mask
// bitmap is twice as tall, the AND mask above the XOR mask.
#pragma once

#include "Platform/Types.h"

struct ICONINFO {
    BOOL fIcon; // FALSE for a cursor
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor; // NULL for a monochrome cursor
};
using PICONINFO = ICONINFO*;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: bottom-up rows; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;

// New bitmaps of the cursor's image, owned by the caller (DeleteObject). FALSE with
// ERROR_INVALID_CURSOR_HANDLE for a handle that is no cursor of LoadCursorA.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);

// Without lpvBits: fills the header's size, bit count and image size and returns
// the bitmap's height. With lpvBits: writes rows `start` to `start + cLines - 1`
// in the header's format (BI_RGB with 1 or 32 bits a pixel; rows padded to 4
// bytes; a 1-bit result also gets its two-colour table, black then white) and
// returns the number of rows written. 0 for an unknown bitmap or format.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);

// A memory device context; the image calls accept any context.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// Frees a bitmap of GetIconInfo; FALSE for anything else.
BOOL DeleteObject(HGDIOBJ ho);

namespace Platform::Gdi {

// Bitmaps alive now, for tests of their owners.
size_t LiveBitmapCount();

} // namespace Platform::Gdi
