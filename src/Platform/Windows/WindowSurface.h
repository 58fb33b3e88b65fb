// The pixels of windows' client areas that painting draws into, and the device
// contexts of BeginPaint that reach them.
//
// A window gets its surface at its first BeginPaint, sized to its client area
// then; each later BeginPaint gives it the client area's size again (keeping
// nothing when the size changed). The surface goes with the window.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Platform {

struct WindowSurface {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels; // X8R8G8B8, top row first

    uint32_t At(unsigned x, unsigned y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A copy of the window's surface; nullopt for a window never painted.
std::optional<WindowSurface> ReadWindowSurface(HWND hwnd);

namespace Gdi {

// The surface a device context of BeginPaint or GetDC draws on, or the colour
// bitmap (top-down) selected into a memory context; null for every other context. Only the window's own thread paints, between BeginPaint and EndPaint.
WindowSurface* SurfaceOfDC(HDC hdc);

} // namespace Gdi

namespace Windowing {

// A device context on the window's surface, resized to the client area.
HDC OpenPaintDC(HWND hwnd, unsigned width, unsigned height);
// The window the context painted; null for a context OpenPaintDC did not give.
HWND ClosePaintDC(HDC hdc);
void ForgetWindowSurface(HWND hwnd);

} // namespace Windowing

} // namespace Platform
