// The overlay the desktop shows, as its picture needs it.
#include "Platform/DirectDraw/DirectDrawSurface.h"

#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/DesktopView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Platform::DirectDraw {

namespace {

// The one overlay record of the process, guarded by its mutex. A null surface means no overlay is
// shown. The pointer holds no reference, so it stays valid only because Surface's destructor calls
// HideOverlay.
struct ShownOverlay {
    std::mutex mutex;
    Surface* surface = nullptr;
    DWORD key = 0;
    RECT source{};
};

ShownOverlay& Shown()
{
    // Never deleted, so a surface destroyed while statics are being torn down still finds a live
    // mutex.
    static ShownOverlay* shown = new ShownOverlay;
    return *shown;
}

uint8_t Clamp(double value)
{
    // Clamping comes before rounding, so the cast cannot wrap: -3.2 becomes 0 and 254.6 becomes
    // 255.
    constexpr double kMaximum = 255.0;
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, kMaximum)));
}

// Studio-range BT.601 back to X8R8G8B8.
uint32_t RgbOf(int y, int u, int v)
{
    constexpr double kLumaScale = 1.164;
    constexpr double kRedFromV = 1.596;
    constexpr double kGreenFromV = 0.813;
    constexpr double kGreenFromU = 0.391;
    constexpr double kBlueFromU = 2.018;
    constexpr int kLumaOffset = 16;
    constexpr int kChromaOffset = 128;
    // Luma 16 is black and 235 is white: with both chromas at 128, 1.164 * 219 is 254.9, which
    // rounds to 255 in each channel.
    const double luma = kLumaScale * (y - kLumaOffset);
    const double cb = u - kChromaOffset;
    const double cr = v - kChromaOffset;
    const uint32_t red = Clamp(luma + kRedFromV * cr);
    const uint32_t green = Clamp(luma - kGreenFromV * cr - kGreenFromU * cb);
    const uint32_t blue = Clamp(luma + kBlueFromU * cb);
    return (red << 16) | (green << 8) | blue;
}

// The pixel at (x, y) of a "UYVY" or "YUY2" surface.
uint32_t PixelAt(const Surface& surface, LONG x, LONG y)
{
    // Two pixels share four bytes. Column 5 lies in the macropixel at byte 8 of its row, and as
    // the odd pixel it takes luma from byte 3 in UYVY or byte 2 in YUY2.
    const uint8_t* macropixel =
        surface.Bytes().data() + static_cast<size_t>(y) * surface.Pitch() + (x / 2) * 4;
    const bool uyvy = surface.Desc().ddpfPixelFormat.dwFourCC == kFourCCUYVY;
    const int u = uyvy ? macropixel[0] : macropixel[1];
    const int v = uyvy ? macropixel[2] : macropixel[3];
    const int luma = uyvy ? macropixel[1 + 2 * (x % 2)] : macropixel[2 * (x % 2)];
    return RgbOf(luma, u, v);
}

bool ReadShownOverlay(Desktop::OverlayPicture& picture)
{
    ShownOverlay& shown = Shown();
    // Held for the whole copy, so a surface being destroyed waits in HideOverlay until its bytes
    // have been read.
    std::lock_guard lock(shown.mutex);
    if (shown.surface == nullptr)
        return false;
    const RECT& source = shown.source;
    picture.key = shown.key;
    picture.width = static_cast<unsigned>(source.right - source.left);
    picture.height = static_cast<unsigned>(source.bottom - source.top);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    // The picture starts at the source's corner: for source {2, 1, 6, 3} the picture is 4 by 2,
    // and pixel (3, 2) lands at index 1 * 4 + 1 = 5.
    for (LONG y = source.top; y < source.bottom; ++y)
        for (LONG x = source.left; x < source.right; ++x)
            picture.pixels[static_cast<size_t>(y - source.top) * picture.width + (x - source.left)] =
                PixelAt(*shown.surface, x, y);
    return true;
}

} // namespace

void ShowOverlay(Surface* overlay, DWORD key, const RECT& source)
{
    {
        ShownOverlay& shown = Shown();
        std::lock_guard lock(shown.mutex);
        shown.surface = overlay;
        shown.key = key;
        shown.source = source;
    }
    // Done after the lock is released, because ReadShownOverlay takes the same non-recursive
    // mutex.
    Desktop::SetOverlaySource(&ReadShownOverlay);
}

void HideOverlay(const Surface* overlay)
{
    {
        ShownOverlay& shown = Shown();
        std::lock_guard lock(shown.mutex);
        // Every dying surface comes through here, so one that is not shown must leave the record
        // alone.
        if (shown.surface != overlay)
            return;
        shown.surface = nullptr;
    }
    Desktop::PictureChanged();
}

void OverlayChanged(const Surface* overlay)
{
    {
        ShownOverlay& shown = Shown();
        std::lock_guard lock(shown.mutex);
        // Surfaces report each change without knowing whether they are shown; changes to the
        // others end here.
        if (shown.surface != overlay)
            return;
    }
    Windowing::ShowDesktopChange();
}

} // namespace Platform::DirectDraw
