// Copying pixels between device contexts.
#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/GdiObjects.h"
#include "Platform/Win32/LastError.h"

#include <algorithm>

namespace {

using Platform::Gdi::Canvas;

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kColourBits = 0x00FFFFFFu;

// COLORREF keeps red in the low byte and the surfaces keep blue there, so the two swap: red
// 0x000000FF becomes 0x00FF0000.
uint32_t PixelOf(COLORREF colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The part of [from, from + count) inside [0, size) for both sides of a copy.
struct Span {
    int first = 0; // offset from the start of the copy
    int end = 0;
};

// Works for one axis. Destination -3, source 0 and count 10 on large surfaces give 3 to 10;
// destination 95 on a size of 100 gives 0 to 5. With no overlap `end` is not above `first`, and
// the caller's loop does nothing.
Span Clip(int destination, int source, int count, int destinationSize, int sourceSize)
{
    Span span;
    span.first = std::max({0, -destination, -source});
    span.end = std::min({count, destinationSize - destination, sourceSize - source});
    return span;
}

bool Refuse()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

} // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    Canvas target;
    Canvas source;
    if (rop != SRCCOPY || !Platform::Gdi::CanvasOfDC(hdc, target) ||
        !Platform::Gdi::CanvasOfDC(hdcSrc, source))
        return Refuse();
    const Span columns = Clip(x, x1, cx, target.Width(), source.Width());
    const Span rows = Clip(y, y1, cy, target.Height(), source.Height());
    // Within one surface a copy towards higher rows or columns runs backwards.
    const bool backwards = target.surface == source.surface && (y > y1 || (y == y1 && x > x1));
    for (int step = rows.first; step < rows.end; ++step) {
        // Mirrors the step within the span: for rows 0 to 4 the steps 0, 1, 2, 3 visit 3, 2, 1, 0.
        const int row = backwards ? rows.end - 1 - (step - rows.first) : step;
        for (int column = columns.first; column < columns.end; ++column) {
            const int i = backwards ? columns.end - 1 - (column - columns.first) : column;
            target.Pixel(x + i, y + row) = source.Pixel(x1 + i, y1 + row) | kOpaque;
        }
    }
    return TRUE;
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent)
{
    Canvas target;
    Canvas source;
    // Sizes of at least 1 rule out mirroring and division by zero. The source bounds come after
    // CanvasOfDC because Width and Height read the surface it fills in. The source must fit whole,
    // while the destination is cut.
    if (wDest < 1 || hDest < 1 || wSrc < 1 || hSrc < 1 || !Platform::Gdi::CanvasOfDC(hdcDest, target) ||
        !Platform::Gdi::CanvasOfDC(hdcSrc, source) || xoriginSrc < 0 || yoriginSrc < 0 ||
        xoriginSrc + wSrc > source.Width() || yoriginSrc + hSrc > source.Height())
        return Refuse();
    const uint32_t transparent = PixelOf(crTransparent);
    // Rows and columns still count from the uncut destination origin, so cutting an edge does not
    // shift the scaled picture.
    const int firstY = std::max(0, -yoriginDest);
    const int endY = std::min(hDest, target.Height() - yoriginDest);
    const int firstX = std::max(0, -xoriginDest);
    const int endX = std::min(wDest, target.Width() - xoriginDest);
    for (int row = firstY; row < endY; ++row) {
        // Multiplies in 64 bits before dividing. Stretching 2 rows to 4 reads rows 0, 0, 1, 1; as
        // `row` stays below hDest, the result stays below hSrc.
        const int sourceY = yoriginSrc + static_cast<int>(static_cast<int64_t>(row) * hSrc / hDest);
        for (int column = firstX; column < endX; ++column) {
            const int sourceX = xoriginSrc + static_cast<int>(static_cast<int64_t>(column) * wSrc / wDest);
            const uint32_t pixel = source.Pixel(sourceX, sourceY);
            // The top byte is left out of the comparison, as a surface may hold 0 or 0xFF there
            // for the same colour.
            if ((pixel & kColourBits) != transparent)
                target.Pixel(xoriginDest + column, yoriginDest + row) = pixel | kOpaque;
        }
    }
    return TRUE;
}
