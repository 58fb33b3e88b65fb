/*
 * Turns a Win32 cursor into a fixed-size 32-bit image and gives it to a Direct3D 9 device as its
 * cursor. The cursor's bitmaps are read through GDI, and each pair of mask and colour pixels
 * becomes one ARGB pixel. Monochrome and colour cursors differ only in where the second value
 * comes from. The image is then copied into a scratch surface, which the device takes together
 * with the hot spot. A failure at any step before that leaves the device's cursor alone.
 */
#include "Engine/Graphics/DeviceCursor.h"

#include "Platform/Win32/IconInfo.h"

#include "Engine/Utils/ComReference.h"
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kOpaque = 0xFF000000u;
constexpr DWORD kColourBits = 0x00FFFFFFu;

// The bitmap's rows top-down as 32-bit pixels; empty when it cannot be read.
std::vector<DWORD> ReadBitmap(HDC context, HBITMAP bitmap, LONG& width, LONG& height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Without a pixel buffer and with a zero bit count, GetDIBits only fills in the header, which
    // is how the size is learnt before allocating.
    if (GetDIBits(context, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) == 0)
        return {};
    width = info.bmiHeader.biWidth;
    height = info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // A negative height asks for rows from the top down. At 32 bits a row needs no padding, so
    // pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    if (GetDIBits(context, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) !=
        height)
        return {};
    return pixels;
}

// One pixel from the AND mask and the colour (or XOR mask) under it.
DWORD CursorPixel(DWORD andMask, DWORD colour)
{
    // A clear AND mask means the colour covers the screen.
    if ((andMask & kColourBits) == 0)
        return kOpaque | (colour & kColourBits);
    // With the AND mask set, a zero colour leaves the screen visible. Any other would invert it,
    // which an ARGB image cannot express, so opaque black is used.
    return (colour & kColourBits) == 0 ? 0 : kOpaque;
}

// GetIconInfo hands over bitmaps that the caller must delete. This owner does so on every return
// path, and copying is barred so that none is deleted twice.
struct CursorBitmaps {
    explicit CursorBitmaps(const ICONINFO& info) : info(info) {}
    ~CursorBitmaps()
    {
        if (info.hbmMask != nullptr)
            DeleteObject(info.hbmMask);
        if (info.hbmColor != nullptr)
            DeleteObject(info.hbmColor);
    }
    CursorBitmaps(const CursorBitmaps&) = delete;
    CursorBitmaps& operator=(const CursorBitmaps&) = delete;
    ICONINFO info;
};

} // namespace

bool ReadDeviceCursorImage(HCURSOR cursor, DeviceCursorImage& image)
{
    ICONINFO info{};
    if (!GetIconInfo(cursor, &info))
        return false;
    const CursorBitmaps bitmaps(info);
    HDC context = CreateCompatibleDC(nullptr);
    LONG width = 0, maskHeight = 0;
    const std::vector<DWORD> mask = ReadBitmap(context, info.hbmMask, width, maskHeight);
    // A monochrome cursor keeps its XOR mask under the AND mask.
    const bool monochrome = info.hbmColor == nullptr;
    // A 32 by 64 mask therefore gives a height of 32, with the XOR row for y at 32 + y.
    const LONG height = monochrome ? maskHeight / 2 : maskHeight;
    std::vector<DWORD> colour;
    if (!monochrome) {
        LONG colourWidth = 0, colourHeight = 0;
        colour = ReadBitmap(context, info.hbmColor, colourWidth, colourHeight);
        if (colourWidth != width || colourHeight != height)
            colour.clear();
    }
    // Released before the results are checked, so the failure path needs no clean-up of its own.
    DeleteDC(context);
    if (mask.empty() || (!monochrome && colour.empty()))
        return false;

    // Pixels outside a smaller cursor stay transparent; a larger one is cropped to its top left
    // part.
    image.pixels.fill(0);
    for (LONG y = 0; y < height && y < static_cast<LONG>(DeviceCursorImage::kSize); ++y) {
        for (LONG x = 0; x < width && x < static_cast<LONG>(DeviceCursorImage::kSize); ++x) {
            const DWORD andMask = mask[y * width + x];
            const DWORD xorOrColour = monochrome ? mask[(height + y) * width + x] : colour[y * width + x];
            image.pixels[y * DeviceCursorImage::kSize + x] = CursorPixel(andMask, xorOrColour);
        }
    }
    image.hotSpotX = info.xHotspot;
    image.hotSpotY = info.yHotspot;
    return true;
}

HRESULT SetDeviceCursor(IDirect3DDevice9* device, HCURSOR cursor)
{
    if (device == nullptr)
        return E_FAIL;
    DeviceCursorImage image;
    if (!ReadDeviceCursorImage(cursor, image))
        return E_FAIL;
    ComReference<IDirect3DSurface9> surface;
    HRESULT hr =
        device->CreateOffscreenPlainSurface(DeviceCursorImage::kSize, DeviceCursorImage::kSize,
                                            D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, surface.Receive(), nullptr);
    if (FAILED(hr))
        return hr;
    D3DLOCKED_RECT locked{};
    hr = surface->LockRect(&locked, nullptr, 0);
    if (SUCCEEDED(hr)) {
        auto* rows = static_cast<BYTE*>(locked.pBits);
        // Copied row by row because the surface's pitch may be wider than the image row.
        for (UINT y = 0; y < DeviceCursorImage::kSize; ++y)
            std::memcpy(rows + y * locked.Pitch, &image.pixels[y * DeviceCursorImage::kSize],
                        DeviceCursorImage::kSize * sizeof(DWORD));
        surface->UnlockRect();
        hr = device->SetCursorProperties(image.hotSpotX, image.hotSpotY, surface.Get());
    }
    return hr;
}
