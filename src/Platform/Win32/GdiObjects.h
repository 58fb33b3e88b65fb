// The process's GDI bitmaps and memory contexts, shared by the GDI calls.
#pragma once

#include "Platform/Types.h"
#include "Platform/Windows/WindowSurface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Gdi {

struct Bitmap {
    int width = 0;
    int height = 0;
    // Monochrome: one bit a pixel, rows top-down, most significant bit first,
    // (width + 7) / 8 bytes a row.
    std::vector<uint8_t> mono;
    // Colour: X8R8G8B8; a stable address, which a DIB section hands out.
    std::unique_ptr<WindowSurface> colour;
    // A DIB section whose memory holds the bottom row first.
    bool bottomUp = false;
    HDC selectedInto = nullptr;

    bool IsColour() const { return colour != nullptr; }
    size_t MonoRowBytes() const { return (static_cast<size_t>(width) + 7) / 8; }
    bool MonoBit(int x, int y) const { return (mono[y * MonoRowBytes() + x / 8] >> (7 - x % 8)) & 1u; }
    // A colour pixel by its row from the top.
    uint32_t& Pixel(int x, int y)
    {
        const int row = bottomUp ? height - 1 - y : y;
        return colour->pixels[static_cast<size_t>(row) * width + x];
    }
};

struct MemoryDC {
    HBITMAP selected = nullptr;
    HBITMAP first = nullptr; // its own 1 x 1 monochrome bitmap
};

class Objects {
public:
    static Objects& Instance();

    std::mutex mutex;
    std::map<HBITMAP, Bitmap> bitmaps;
    std::map<HDC, MemoryDC> memoryDCs;

    HBITMAP Add(Bitmap bitmap);
    Bitmap* Find(HBITMAP handle);
    HDC AddMemoryDC();

private:
    uintptr_t m_nextBitmap = 0x6B000001;
    uintptr_t m_nextDC = 0x6D000001;
};

// What a context draws on: a window's surface (top-down) or the colour bitmap
// selected into a memory context.
struct Canvas {
    WindowSurface* surface = nullptr;
    bool bottomUp = false;

    int Width() const { return static_cast<int>(surface->width); }
    int Height() const { return static_cast<int>(surface->height); }
    uint32_t& Pixel(int x, int y)
    {
        const int row = bottomUp ? Height() - 1 - y : y;
        return surface->pixels[static_cast<size_t>(row) * surface->width + x];
    }
};
// False for a context with nothing colour to draw on.
bool CanvasOfDC(HDC hdc, Canvas& canvas);
// The colour surface of the bitmap selected into a memory context; null otherwise.
WindowSurface* MemoryDCSurface(HDC hdc);

} // namespace Platform::Gdi
