/*
 * Builds a cursor's mask bitmap from a text picture and hands it to the caller as a GDI object.
 * GetIconInfo first checks the handle against the predefined cursors, then draws the arrow with
 * ArrowMask and registers it through AddBitmap. Each successful call makes a new bitmap, so
 * callers do not share one.
 */
#include "Platform/Win32/IconInfo.h"

#include "Platform/Win32/GdiObjects.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/WindowClass.h"

#include <array>
#include <cstdint>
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

// The leftmost pixel of a byte is its highest bit: x = 10 falls in byte 1 of the row with bit 0x80
// >> 2 = 0x20.
void SetBit(Platform::Gdi::Bitmap& bitmap, int x, int y, bool value)
{
    uint8_t& byte = bitmap.mono[y * bitmap.MonoRowBytes() + x / 8];
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
    byte = value ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

// The AND mask (1: transparent) above the XOR mask (1: white).
Platform::Gdi::Bitmap ArrowMask()
{
    Platform::Gdi::Bitmap mask;
    mask.width = kCursorSize;
    mask.height = 2 * kCursorSize;
    mask.mono.assign(mask.MonoRowBytes() * mask.height, 0);
    for (int y = 0; y < kCursorSize; ++y) {
        for (int x = 0; x < kCursorSize; ++x) {
            // The picture is smaller than the cursor and its rows differ in length, so pixels
            // beyond it count as blank.
            const char pixel = y < static_cast<int>(kArrow.size()) && x < static_cast<int>(kArrow[y].size())
                                   ? kArrow[y][x]
                                   : ' ';
            // The AND and XOR bits are 0 and 0 for 'X', 0 and 1 for 'o', and 1 and 0 for a blank.
            SetBit(mask, x, y, pixel != 'X' && pixel != 'o');
            SetBit(mask, x, kCursorSize + y, pixel == 'o');
        }
    }
    return mask;
}

// Relies on LoadCursorA giving the same handle each time for one identifier. Null is refused
// outright.
bool IsPredefinedCursor(HICON handle)
{
    static constexpr std::array<WORD, 5> kIds{IDC_ARROW_ID, IDC_IBEAM_ID, IDC_WAIT_ID, IDC_CROSS_ID,
                                              IDC_HAND_ID};
    for (const WORD id : kIds)
        if (handle != nullptr && handle == LoadCursorA(nullptr, PredefinedResource(id)))
            return true;
    return false;
}

HBITMAP AddBitmap(Platform::Gdi::Bitmap bitmap)
{
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    // The object table is shared, so its mutex is held while the bitmap is added.
    std::lock_guard lock(objects.mutex);
    return objects.Add(std::move(bitmap));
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
