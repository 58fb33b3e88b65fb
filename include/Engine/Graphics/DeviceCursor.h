// The device's hardware cursor from a Windows cursor, for full-screen devices
// that keep the cursor visible.
#pragma once

#include "Platform/D3D9.h"

#include <array>

// A cursor's picture as the device takes it: 32x32 A8R8G8B8 pixels, rows
// top-down, and the hot spot.
struct DeviceCursorImage {
    static constexpr UINT kSize = 32;
    std::array<DWORD, kSize * kSize> pixels{};
    UINT hotSpotX = 0;
    UINT hotSpotY = 0;
};

// Reads the cursor's bitmaps: opaque pixels keep their colour, pixels that let the
// screen through are transparent, and pixels that would invert the screen (which
// a device cursor cannot) are opaque black. False when the cursor has no image.
bool ReadDeviceCursorImage(HCURSOR cursor, DeviceCursorImage& image);

// Gives the device the cursor's image (IDirect3DDevice9::SetCursorProperties); the
// failing HRESULT when the image or the device refuses.
HRESULT SetDeviceCursor(IDirect3DDevice9* device, HCURSOR cursor);
