// Device contexts of windows: GetDC, ReleaseDC and PrintWindow.
#include "Platform/Win32/Gdi.h"

#include "Platform/Win32/GdiObjects.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/DesktopView.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/WindowSurface.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/X11Display.h"

#include <algorithm>

namespace {

// WM_PRINTCLIENT's lParam: the client area.
constexpr LPARAM kPrintClient = 0x00000004;
constexpr uint32_t kOpaque = 0xFF000000u;

HDC ScreenDC()
{
    // The variable's address serves as a handle that no other object can share; its content is not
    // used.
    static uint8_t marker;
    return reinterpret_cast<HDC>(&marker);
}

} // namespace

HDC GetDC(HWND hWnd)
{
    if (hWnd == nullptr)
        return ScreenDC();
    RECT client{};
    if (!IsWindow(hWnd) || !Platform::Windowing::IsLocalWindowHandle(hWnd) || !GetClientRect(hWnd, &client)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    return Platform::Windowing::OpenPaintDC(hWnd, static_cast<unsigned>(client.right),
                                            static_cast<unsigned>(client.bottom));
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    // The screen's context holds nothing to close, so it can be released any number of times and
    // with any window.
    if (hDC == ScreenDC())
        return 1;
    if (hDC == nullptr || Platform::Windowing::ClosePaintDC(hDC) != hWnd)
        return 0;
    // Drawing becomes visible on release: the surface is presented once the context is closed, and
    // the desktop is refreshed after that if the window is on it.
    Platform::Windowing::PresentWindowSurface(hWnd);
    if (Platform::Windowing::IsOnDesktop(hWnd))
        Platform::Windowing::ShowDesktopChange();
    return 1;
}

BOOL PrintWindow(HWND hwnd, HDC hdcBlt, UINT)
{
    Platform::Gdi::Canvas canvas;
    if (!IsWindow(hwnd) || !Platform::Windowing::IsLocalWindowHandle(hwnd) ||
        !Platform::Gdi::CanvasOfDC(hdcBlt, canvas)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The window's present surface is copied first and the window then draws over it. Without a
    // surface the message alone fills the canvas.
    if (const std::optional<Platform::WindowSurface> shown = Platform::ReadWindowSurface(hwnd)) {
        // The smaller of surface and canvas bounds the copy, so neither is read or written past
        // its edge.
        const int width = std::min(static_cast<int>(shown->width), canvas.Width());
        const int height = std::min(static_cast<int>(shown->height), canvas.Height());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                canvas.Pixel(x, y) = shown->At(static_cast<unsigned>(x), static_cast<unsigned>(y)) | kOpaque;
    }
    // A sent message returns after the window has handled it, so the drawing is done when the
    // caller gets TRUE.
    SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdcBlt), kPrintClient);
    return TRUE;
}
