/*
 * Keeps a pixel buffer for each painted window and hands out device contexts that lead to it.
 * OpenPaintDC makes or resizes the buffer and records which window the context belongs to;
 * SurfaceOfDC follows that record from context to buffer while drawing, and ClosePaintDC drops the
 * record but leaves the pixels for ReadWindowSurface. One mutex guards all of this state, and the
 * functions here hold it only until they return.
 */
#include "Platform/Windows/WindowSurface.h"

#include "Platform/Win32/GdiObjects.h"

#include <map>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

// A fresh surface is black, as a new X window is.
constexpr uint32_t kFreshPixel = 0xFF000000u;

struct PaintContext {
    HWND hwnd = nullptr;
};

struct Surfaces {
    std::mutex mutex;
    std::map<HWND, std::unique_ptr<WindowSurface>> windows; // stable addresses for SurfaceOfDC
    std::map<HDC, PaintContext> contexts;
    std::vector<std::unique_ptr<uint8_t>> handleMarkers; // a context's handle is a marker's address
};

Surfaces& TheSurfaces()
{
    // Allocated once and not freed, so the state stays usable while static destructors run.
    static Surfaces* surfaces = new Surfaces;
    return *surfaces;
}

} // namespace

std::optional<WindowSurface> ReadWindowSurface(HWND hwnd)
{
    Surfaces& surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    const auto found = surfaces.windows.find(hwnd);
    if (found == surfaces.windows.end())
        return std::nullopt;
    return *found->second;
}

namespace Gdi {

WindowSurface* SurfaceOfDC(HDC hdc)
{
    Surfaces& surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    const auto context = surfaces.contexts.find(hdc);
    if (context == surfaces.contexts.end())
        return MemoryDCSurface(hdc);
    const auto window = surfaces.windows.find(context->second.hwnd);
    // The pointer is used after the lock is gone; it stays good until ForgetWindowSurface erases
    // the window.
    return window != surfaces.windows.end() ? window->second.get() : nullptr;
}

} // namespace Gdi

namespace Windowing {

HDC OpenPaintDC(HWND hwnd, unsigned width, unsigned height)
{
    Surfaces& surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    std::unique_ptr<WindowSurface>& surface = surfaces.windows[hwnd];
    if (!surface)
        surface = std::make_unique<WindowSurface>();
    // An unchanged size keeps the pixels of the last painting; a change, say from 640x480 to
    // 800x600, refills all 480000 pixels with kFreshPixel.
    if (surface->width != width || surface->height != height) {
        surface->width = width;
        surface->height = height;
        surface->pixels.assign(static_cast<size_t>(width) * height, kFreshPixel);
    }
    // Handles of closed contexts are reused, so painting every frame allocates nothing.
    HDC hdc = nullptr;
    for (const auto& marker : surfaces.handleMarkers) {
        const HDC candidate = reinterpret_cast<HDC>(marker.get());
        if (surfaces.contexts.count(candidate) == 0) {
            hdc = candidate;
            break;
        }
    }
    // Every marker belongs to an open context, so one more byte is allocated; its address is
    // unique as long as the byte lives.
    if (hdc == nullptr) {
        surfaces.handleMarkers.push_back(std::make_unique<uint8_t>());
        hdc = reinterpret_cast<HDC>(surfaces.handleMarkers.back().get());
    }
    surfaces.contexts[hdc] = PaintContext{hwnd};
    return hdc;
}

HWND ClosePaintDC(HDC hdc)
{
    Surfaces& surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    const auto context = surfaces.contexts.find(hdc);
    if (context == surfaces.contexts.end())
        return nullptr;
    const HWND hwnd = context->second.hwnd;
    surfaces.contexts.erase(context);
    return hwnd;
}

void ForgetWindowSurface(HWND hwnd)
{
    Surfaces& surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    // Contexts still open on the window go too; their markers stay in handleMarkers, free for
    // OpenPaintDC to hand out again.
    std::erase_if(surfaces.contexts, [hwnd](const auto& entry) { return entry.second.hwnd == hwnd; });
    surfaces.windows.erase(hwnd);
}

} // namespace Windowing

} // namespace Platform
