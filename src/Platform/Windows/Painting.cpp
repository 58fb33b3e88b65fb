/*
 * Paints windows by filling pixels of an in-memory surface, between a BeginPaint that opens a
 * context and an EndPaint that closes it and presents the result. BeginPaint also sends
 * WM_ERASEBKGND, and the default erase goes from EraseWithClassBrush through ClassBrush to
 * FillRect. FillRect turns the brush into a colour, clips the rectangle to the surface and writes
 * opaque pixels.
 */
#include "Platform/Windows/Painting.h"

#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowClassTable.h"
#include "Platform/Windows/WindowSurface.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/X11Display.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace Platform;
using namespace Platform::Windowing;

namespace {

struct SystemColour {
    int index;
    COLORREF colour;
};
// The classic scheme's colours of the indexes the layer knows.
constexpr std::array<SystemColour, 3> kSystemColours{{
    {COLOR_WINDOW, 0x00FFFFFF},
    {COLOR_WINDOWTEXT, 0x00000000},
    {COLOR_BTNFACE, 0x00F0F0F0},
}};
struct StockBrush {
    int index;
    COLORREF colour;
};
constexpr std::array<StockBrush, 5> kStockBrushes{{
    {WHITE_BRUSH, 0x00FFFFFF},
    {LTGRAY_BRUSH, 0x00C0C0C0},
    {GRAY_BRUSH, 0x00808080},
    {DKGRAY_BRUSH, 0x00404040},
    {BLACK_BRUSH, 0x00000000},
}};
// A brush value below this is a system colour index + 1.
constexpr uintptr_t kSystemBrushLimit = 32;
constexpr uint32_t kOpaque = 0xFF000000u;

// Leaves colour untouched when it returns false; GetSysColor relies on that to give 0.
bool SystemColourOf(int index, COLORREF& colour)
{
    if (index == COLOR_BACKGROUND) {
        colour = Platform::Desktop::BackgroundColour(); // the session's, SetSysColors changes it
        return true;
    }
    const auto found = std::find_if(kSystemColours.begin(), kSystemColours.end(),
                                    [index](const SystemColour& entry) { return entry.index == index; });
    if (found == kSystemColours.end())
        return false;
    colour = found->colour;
    return true;
}

// COLORREF keeps red in its low byte while the surface keeps blue there, so the two change places:
// 0x00112233 becomes 0xFF332211.
uint32_t SurfacePixel(COLORREF colour)
{
    const uint32_t red = colour & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = (colour >> 16) & 0xFF;
    return kOpaque | (red << 16) | (green << 8) | blue;
}

HBRUSH ClassBrush(HWND hwnd)
{
    std::string className;
    {
        // The name is copied out so that the window table's lock is released before the class is
        // looked up.
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        const WindowObject* window = table.Find(hwnd);
        if (!window)
            return nullptr;
        className = window->className;
    }
    const auto windowClass = FindWindowClass(className.c_str());
    return windowClass ? windowClass->definition.hbrBackground : nullptr;
}

} // namespace

namespace Platform::Windowing {

// A class whose brush is NULL_BRUSH counts as erased, since FillRect returns 1 for it without
// painting.
bool EraseWithClassBrush(HWND hwnd, HDC hdc)
{
    RECT client{};
    return GetClientRect(hwnd, &client) && FillRect(hdc, &client, ClassBrush(hwnd)) != 0;
}

} // namespace Platform::Windowing

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    if (lpPaint == nullptr || !IsWindow(hWnd) || !IsLocalWindowHandle(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    RECT client{};
    GetClientRect(hWnd, &client);
    std::memset(lpPaint, 0, sizeof *lpPaint);
    lpPaint->hdc =
        OpenPaintDC(hWnd, static_cast<unsigned>(client.right), static_cast<unsigned>(client.bottom));
    lpPaint->rcPaint = client;
    // The handler runs inside this call and draws through the context in wParam, so the context
    // must be open by now. A nonzero answer means it has erased, which leaves fErase FALSE.
    lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) == 0;
    ValidateRect(hWnd, nullptr);
    return lpPaint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    // ClosePaintDC tells which window the context belonged to; a context of another window gives
    // FALSE and nothing is presented.
    if (lpPaint == nullptr || ClosePaintDC(lpPaint->hdc) != hWnd)
        return FALSE;
    PresentWindowSurface(hWnd);
    return TRUE;
}

COLORREF GetSysColor(int nIndex)
{
    COLORREF colour = 0;
    SystemColourOf(nIndex, colour);
    return colour;
}

namespace {

// The colour of a system colour's or a stock brush; false for any other brush.
bool BrushColour(HBRUSH hbr, COLORREF& colour)
{
    // COLOR_WINDOW + 1 arrives as 6 and gives index 5. Zero is kept out, as it would give index
    // -1.
    const auto brush = reinterpret_cast<uintptr_t>(hbr);
    if (brush != 0 && brush < kSystemBrushLimit)
        return SystemColourOf(static_cast<int>(brush - 1), colour);
    for (const StockBrush& stock : kStockBrushes)
        if (hbr == static_cast<HBRUSH>(GetStockObject(stock.index))) {
            colour = stock.colour;
            return true;
        }
    return false;
}

} // namespace

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    WindowSurface* surface = Gdi::SurfaceOfDC(hDC);
    if (surface == nullptr || lprc == nullptr)
        return 0;
    // Tested before BrushColour, which does not know NULL_BRUSH and would turn this into a
    // failure.
    if (hbr != nullptr && hbr == static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)))
        return 1; // paints nothing
    COLORREF colour = 0;
    if (!BrushColour(hbr, colour))
        return 0;
    // The far edges are clamped from the near ones, so an inverted or outside rectangle becomes
    // empty and std::fill gets no reversed range. On a surface 100 wide, 120..150 becomes 100..100
    // and 40..10 becomes 40..40.
    const LONG left = std::clamp<LONG>(lprc->left, 0, static_cast<LONG>(surface->width));
    const LONG right = std::clamp<LONG>(lprc->right, left, static_cast<LONG>(surface->width));
    const LONG top = std::clamp<LONG>(lprc->top, 0, static_cast<LONG>(surface->height));
    const LONG bottom = std::clamp<LONG>(lprc->bottom, top, static_cast<LONG>(surface->height));
    const uint32_t pixel = SurfacePixel(colour);
    for (LONG y = top; y < bottom; ++y) {
        uint32_t* row = surface->pixels.data() + static_cast<size_t>(y) * surface->width;
        std::fill(row + left, row + right, pixel);
    }
    return 1;
}
