// GDI bitmaps and device contexts.
//
// A window's device context (GetDC, BeginPaint) draws on the window's surface
// (WindowSurface.h); the surface of a desktop window is part of the desktop's
// picture (Desktop.h). A memory context (CreateCompatibleDC) draws on the bitmap
// selected into it: at first a 1 x 1 monochrome one, as on the system.
//
// Colour bitmaps are 32-bit X8R8G8B8: compatible bitmaps (black at first) and DIB
// sections, whose pixels the caller reaches through the pointer it was given
// (32-bit BI_RGB; rows top-down for a negative height, else bottom-up).
// Monochrome bitmaps are the cursors' (IconInfo.h) and the compatible bitmaps of a
// memory context that still holds its first bitmap; only GetDIBits reads them.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <cstddef>

using COLORREF = DWORD;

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
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// PrintWindow: the client area only.
inline constexpr UINT PW_CLIENTONLY = 0x00000001;

// A context on the window's client area (the screen's when hwnd is null, which
// only serves to make compatible contexts and bitmaps). Null for a window of
// another process. ReleaseDC shows what was drawn.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

HDC CreateCompatibleDC(HDC hdc);
// Frees a memory context; the bitmap selected into it is free to delete again.
BOOL DeleteDC(HDC hdc);
// A colour bitmap, or a monochrome one for a memory context holding its first
// bitmap. Null for a size below 1.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// 32-bit BI_RGB only; *ppvBits gets the pixels. Null for anything else.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset);
// Selects a bitmap into a memory context and answers the one it held; null for
// another object, another context, or a bitmap selected into another context.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Frees a bitmap; FALSE for one selected into a context, or anything else.
BOOL DeleteObject(HGDIOBJ ho);

// Rows `start` to `start + cLines - 1` of a colour bitmap from 24- or 32-bit BI_RGB
// pixels (rows padded to 4 bytes, bottom-up unless the height is negative); the
// number of rows written, 0 for a monochrome bitmap or another format.
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse);
// Without lpvBits: fills the header's size, bit count (1 or 32) and image size and
// returns the bitmap's height. With lpvBits: writes rows `start` to
// `start + cLines - 1` in the header's format (BI_RGB with 1, 24 or 32 bits a
// pixel, rows padded to 4 bytes, bottom-up unless the height is negative; 1 bit
// only from a monochrome bitmap, which also gets its two-colour table, black then
// white) and returns the number of rows written. 0 for an unknown bitmap or format.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);

// SRCCOPY between two contexts that draw on colour pixels, cut to both.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Stretches the source rectangle onto the destination by nearest sample, leaving
// the pixels of the source that have the colour crTransparent out.
BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent);
// Draws the window into the context: its surface as last shown, then what its
// procedure paints for WM_PRINTCLIENT. FALSE for a window of another process.
BOOL PrintWindow(HWND hwnd, HDC hdcBlt, UINT nFlags);

namespace Platform::Gdi {

// Bitmaps and memory contexts alive now, for tests of their owners.
size_t LiveBitmapCount();
size_t LiveMemoryDCCount();

} // namespace Platform::Gdi
