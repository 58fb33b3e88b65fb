// Reading and writing a bitmap's pixels in device-independent rows.
#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/GdiObjects.h"
#include "Platform/Win32/LastError.h"

#include <array>
#include <cstring>

namespace {

using Platform::Gdi::Bitmap;

constexpr WORD kMonoBits = 1;
constexpr WORD kTrueColourBits = 24;
constexpr WORD kColourBits = 32;
// Serves both as the mask that drops the unused top byte and as the colour of a set monochrome
// bit.
constexpr uint32_t kWhite = 0x00FFFFFFu;

// Rounds a row's bits up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is
// 3 units, so 12 bytes. Width is widened first so that the product is not computed in 32 bits.
size_t RowBytes(LONG width, WORD bitCount)
{
    return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

// The bitmap's row of a scan line: line 0 is the bottom row of a bottom-up DIB.
int BitmapRow(const Bitmap& bitmap, const BITMAPINFOHEADER& header, UINT line)
{
    return header.biHeight < 0 ? static_cast<int>(line) : bitmap.height - 1 - static_cast<int>(line);
}

// Gives both kinds of bitmap as one 0x00RRGGBB value, which lets a monochrome bitmap be read out
// in 24 or 32 bits.
uint32_t ColourAt(Bitmap& bitmap, int x, int y)
{
    if (bitmap.IsColour())
        return bitmap.Pixel(x, y) & kWhite;
    return bitmap.MonoBit(x, y) ? kWhite : 0;
}

// The caller clears the row first, because padding bytes are not written here.
void WriteRow(Bitmap& bitmap, int y, WORD bitCount, uint8_t* out)
{
    if (bitCount == kMonoBits) {
        // The stored bits already have the DIB's order, so they are copied as they are. At width 9
        // this fills 2 of the row's 4 bytes.
        std::memcpy(out, &bitmap.mono[y * bitmap.MonoRowBytes()], bitmap.MonoRowBytes());
        return;
    }
    const size_t bytesPerPixel = bitCount / 8;
    for (int x = 0; x < bitmap.width; ++x) {
        const uint32_t colour = ColourAt(bitmap, x, y);
        // DIB pixels lie in memory as blue, green, red and a spare byte; a 24-bit row takes just
        // the first three.
        const std::array<uint8_t, 4> pixel{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                           static_cast<uint8_t>(colour >> 16), 0};
        std::memcpy(out + bytesPerPixel * x, pixel.data(), bytesPerPixel);
    }
}

// The inverse of WriteRow for colour bitmaps only. A fourth source byte is ignored, and the stored
// pixel's top byte becomes 0.
void ReadRow(Bitmap& bitmap, int y, WORD bitCount, const uint8_t* in)
{
    const size_t bytesPerPixel = bitCount / 8;
    for (int x = 0; x < bitmap.width; ++x) {
        const uint8_t* pixel = in + bytesPerPixel * x;
        bitmap.Pixel(x, y) = pixel[0] | (pixel[1] << 8) | (static_cast<uint32_t>(pixel[2]) << 16);
    }
}

int Refuse()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// The size, bit count and image size of the bitmap; its height.
int DescribeBitmap(const Bitmap& bitmap, BITMAPINFOHEADER& header)
{
    // The height is reported as positive, so a caller who passes this header back unchanged gets
    // bottom-up rows.
    header.biWidth = bitmap.width;
    header.biHeight = bitmap.height;
    header.biPlanes = 1;
    header.biBitCount = bitmap.IsColour() ? kColourBits : kMonoBits;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(RowBytes(bitmap.width, header.biBitCount) * bitmap.height);
    return bitmap.height;
}

// The width must match exactly, as rows are not scaled or cut. Of the height only the sign is
// used, for the row order.
bool ColourFormat(const BITMAPINFOHEADER& header, const Bitmap& bitmap)
{
    return (header.biBitCount == kTrueColourBits || header.biBitCount == kColourBits) &&
           header.biCompression == BI_RGB && header.biWidth == bitmap.width && header.biHeight != 0;
}

void WriteColourTable(LPBITMAPINFO info)
{
    info->bmiColors[0] = {0, 0, 0, 0};
    // The second entry lies past the declared array, where callers reserve it.
    const RGBQUAD white{0xFF, 0xFF, 0xFF, 0};
    std::memcpy(reinterpret_cast<uint8_t*>(info->bmiColors) + sizeof(RGBQUAD), &white, sizeof(white));
}

} // namespace

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    // Held until the rows are copied, so that DeleteObject on another thread cannot free the
    // bitmap behind the pointer from Find.
    std::lock_guard lock(objects.mutex);
    Bitmap* bitmap = objects.Find(hbm);
    if (bitmap == nullptr || lpbmi == nullptr || usage != DIB_RGB_COLORS)
        return Refuse();
    BITMAPINFOHEADER& header = lpbmi->bmiHeader;
    if (lpvBits == nullptr)
        return DescribeBitmap(*bitmap, header);
    // One-bit output needs a monochrome source; asking for it from a colour bitmap falls through
    // to the refusal below.
    const bool mono = header.biBitCount == kMonoBits && !bitmap->IsColour() &&
                      header.biCompression == BI_RGB && header.biWidth == bitmap->width &&
                      header.biHeight != 0;
    if (!mono && !ColourFormat(header, *bitmap))
        return Refuse();
    const size_t rowBytes = RowBytes(bitmap->width, header.biBitCount);
    auto* out = static_cast<uint8_t*>(lpvBits);
    int written = 0;
    for (UINT line = start; line < start + cLines && line < static_cast<UINT>(bitmap->height); ++line) {
        // Clears the padding at the row's end, which WriteRow leaves alone.
        std::memset(out + (line - start) * rowBytes, 0, rowBytes);
        WriteRow(*bitmap, BitmapRow(*bitmap, header, line), header.biBitCount,
                 out + (line - start) * rowBytes);
        ++written;
    }
    if (mono)
        WriteColourTable(lpbmi);
    return written;
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse)
{
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    std::lock_guard lock(objects.mutex);
    Bitmap* bitmap = objects.Find(hbm);
    // The colour test must hold before ReadRow runs, since Pixel reaches through the colour
    // surface, which a monochrome bitmap lacks.
    if (bitmap == nullptr || !bitmap->IsColour() || lpBits == nullptr || lpbmi == nullptr ||
        ColorUse != DIB_RGB_COLORS || !ColourFormat(lpbmi->bmiHeader, *bitmap))
        return Refuse();
    const BITMAPINFOHEADER& header = lpbmi->bmiHeader;
    const size_t rowBytes = RowBytes(bitmap->width, header.biBitCount);
    const auto* in = static_cast<const uint8_t*>(lpBits);
    int read = 0;
    // Lines past the bitmap's height are not read from the caller's buffer and do not count in the
    // result.
    for (UINT line = start; line < start + cLines && line < static_cast<UINT>(bitmap->height); ++line) {
        ReadRow(*bitmap, BitmapRow(*bitmap, header, line), header.biBitCount, in + (line - start) * rowBytes);
        ++read;
    }
    return read;
}
