#include "Platform/Win32/IconInfo.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Windows/WindowClass.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

constexpr int kCursorSize = 32;

// The arrow: 'X' black, 'o' white, anything else lets the screen through.
constexpr std::array<std::string_view, 17> kArrow{
    "X",        "XX",       "XoX",       "XooX",       "XoooX",       "XooooX",
    "XoooooX",  "XooooooX", "XoooooooX", "XooooooooX", "XoooooXXXXX", "XooXooX",
    "XoX XooX", "XX  XooX", "X    XooX", "      XooX", "       XX",
};

// A monochrome bitmap: one bit a pixel, rows top-down, most significant bit first.
struct MonochromeBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rows; // width / 8 bytes a row

    bool Bit(int x, int y) const { return (rows[y * (width / 8) + x / 8] >> (7 - x % 8)) & 1u; }
    void Set(int x, int y, bool value)
    {
        uint8_t& byte = rows[y * (width / 8) + x / 8];
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
        byte = value ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    }
};

// The AND mask (1: transparent) above the XOR mask (1: white).
MonochromeBitmap ArrowMask()
{
    MonochromeBitmap mask{kCursorSize, 2 * kCursorSize,
                          std::vector<uint8_t>(kCursorSize / 8 * 2 * kCursorSize)};
    for (int y = 0; y < kCursorSize; ++y) {
        for (int x = 0; x < kCursorSize; ++x) {
            const char pixel = y < static_cast<int>(kArrow.size()) && x < static_cast<int>(kArrow[y].size())
                                   ? kArrow[y][x]
                                   : ' ';
            mask.Set(x, y, pixel != 'X' && pixel != 'o');
            mask.Set(x, kCursorSize + y, pixel == 'o');
        }
    }
    return mask;
}

struct Bitmaps {
    std::mutex mutex;
    std::map<uintptr_t, MonochromeBitmap> live;
    uintptr_t next = 0x6B000001;
};

Bitmaps& Table()
{
    static Bitmaps* bitmaps = new Bitmaps;
    return *bitmaps;
}

bool IsPredefinedCursor(HICON handle)
{
    static constexpr std::array<WORD, 5> kIds{IDC_ARROW_ID, IDC_IBEAM_ID, IDC_WAIT_ID, IDC_CROSS_ID,
                                              IDC_HAND_ID};
    for (const WORD id : kIds)
        if (handle != nullptr && handle == LoadCursorA(nullptr, PredefinedResource(id)))
            return true;
    return false;
}

HBITMAP AddBitmap(MonochromeBitmap bitmap)
{
    Bitmaps& table = Table();
    std::lock_guard lock(table.mutex);
    const uintptr_t handle = table.next++;
    table.live.emplace(handle, std::move(bitmap));
    return reinterpret_cast<HBITMAP>(handle);
}

size_t RowBytes(LONG width, WORD bitCount)
{
    return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

void WriteRow(const MonochromeBitmap& bitmap, int y, WORD bitCount, uint8_t* out)
{
    if (bitCount == 1) {
        std::memcpy(out, &bitmap.rows[y * (bitmap.width / 8)], bitmap.width / 8);
        return;
    }
    for (int x = 0; x < bitmap.width; ++x) {
        const uint8_t level = bitmap.Bit(x, y) ? 0xFF : 0x00;
        const std::array<uint8_t, 4> pixel{level, level, level, 0};
        std::memcpy(out + 4 * x, pixel.data(), pixel.size());
    }
}

} // namespace

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    if (piconinfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsPredefinedCursor(hIcon)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    *piconinfo = ICONINFO{FALSE, 0, 0, AddBitmap(ArrowMask()), nullptr};
    return TRUE;
}

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    Bitmaps& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.live.find(reinterpret_cast<uintptr_t>(hbm));
    if (found == table.live.end() || lpbmi == nullptr || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const MonochromeBitmap& bitmap = found->second;
    BITMAPINFOHEADER& header = lpbmi->bmiHeader;
    if (lpvBits == nullptr) {
        header.biWidth = bitmap.width;
        header.biHeight = bitmap.height;
        header.biPlanes = 1;
        header.biBitCount = 1;
        header.biCompression = BI_RGB;
        header.biSizeImage = static_cast<DWORD>(RowBytes(bitmap.width, 1) * bitmap.height);
        return bitmap.height;
    }
    if ((header.biBitCount != 1 && header.biBitCount != 32) || header.biCompression != BI_RGB ||
        header.biWidth != bitmap.width || header.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool topDown = header.biHeight < 0;
    const size_t rowBytes = RowBytes(bitmap.width, header.biBitCount);
    auto* out = static_cast<uint8_t*>(lpvBits);
    int written = 0;
    // Row `start` of a bottom-up result is the bitmap's bottom row.
    for (UINT line = start; line < start + cLines && line < static_cast<UINT>(bitmap.height); ++line) {
        const int y = topDown ? static_cast<int>(line) : bitmap.height - 1 - static_cast<int>(line);
        WriteRow(bitmap, y, header.biBitCount, out + (line - start) * rowBytes);
        ++written;
    }
    if (header.biBitCount == 1) {
        lpbmi->bmiColors[0] = {0, 0, 0, 0};
        // The second entry lies past the declared array, where callers reserve it.
        const RGBQUAD white{0xFF, 0xFF, 0xFF, 0};
        std::memcpy(reinterpret_cast<uint8_t*>(lpbmi->bmiColors) + sizeof(RGBQUAD), &white, sizeof(white));
    }
    return written;
}

HDC CreateCompatibleDC(HDC)
{
    static uint8_t token;
    return reinterpret_cast<HDC>(&token);
}

BOOL DeleteDC(HDC hdc)
{
    return hdc != nullptr ? TRUE : FALSE;
}

BOOL DeleteObject(HGDIOBJ ho)
{
    Bitmaps& table = Table();
    std::lock_guard lock(table.mutex);
    return table.live.erase(reinterpret_cast<uintptr_t>(ho)) == 1 ? TRUE : FALSE;
}

namespace Platform::Gdi {

size_t LiveBitmapCount()
{
    Bitmaps& table = Table();
    std::lock_guard lock(table.mutex);
    return table.live.size();
}

} // namespace Platform::Gdi
