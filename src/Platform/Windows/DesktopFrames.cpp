/*
 * Copies a presented Direct3D frame into the surface of its window when that window lies on the
 * desktop, so the frame appears in the desktop's picture. PutFrameOnDesktop checks window, frame
 * and client area first, then opens a paint DC, lets CopyFrame scale the pixels into its surface,
 * closes the DC and announces the change.
 */
#include "Platform/Windows/DesktopFrames.h"

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9FormatInfo.h"
#include "Platform/D3D9/D3D9PixelConvert.h"
#include "Platform/D3D9/D3D9SwapChain.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/DesktopView.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowSurface.h"

namespace Platform {

namespace {

// Nearest pixels of the frame over the whole surface.
void CopyFrame(const PixelMemory& frame, WindowSurface& surface)
{
    // Stepping by block size works because PutFrameOnDesktop has let through just the formats that
    // PixelConvertible accepts.
    const UINT bytesPerPixel = GetFormatInfo(frame.format).blockBytes;
    for (unsigned y = 0; y < surface.height; ++y) {
        const BYTE* row =
            frame.Row(static_cast<UINT>(static_cast<uint64_t>(y) * frame.height / surface.height));
        uint32_t* out = surface.pixels.data() + static_cast<size_t>(y) * surface.width;
        for (unsigned x = 0; x < surface.width; ++x) {
            // The product is 64-bit so it cannot overflow. A 400-pixel frame on an 800-pixel
            // surface maps x 799 to 399, still inside the row.
            const UINT sourceX = static_cast<UINT>(static_cast<uint64_t>(x) * frame.width / surface.width);
            out[x] = RgbaToColor(ReadPixel(frame.format, row + sourceX * bytesPerPixel)) | 0xFF000000u;
        }
    }
}

} // namespace

void PutFrameOnDesktop(ReferenceDevice& device, const SwapChain& chain)
{
    const HWND window = device.PresentWindow(chain);
    if (window == nullptr || !Windowing::IsOnDesktop(window))
        return;
    const PixelMemory& frame = chain.FrontBuffer();
    RECT client{};
    if (frame.bytes == nullptr || !PixelConvertible(frame.format) || !GetClientRect(window, &client) ||
        client.right <= 0 || client.bottom <= 0)
        return;
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    const HDC hdc = Windowing::OpenPaintDC(window, static_cast<unsigned>(client.right),
                                           static_cast<unsigned>(client.bottom));
    if (WindowSurface* surface = Gdi::SurfaceOfDC(hdc))
        CopyFrame(frame, *surface);
    Windowing::ClosePaintDC(hdc);
    Windowing::ShowDesktopChange();
}

} // namespace Platform
