/*
 * Answers the messages that a window procedure leaves to the default, with either a fixed result
 * or a call on the same window. Close and paint requests, text and icons end in the window
 * functions or in the window table. The icon slots are read and written under the table's lock,
 * while the other cases leave locking to the functions they call.
 */
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Painting.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowTable.h"

#include <algorithm>
#include <cstring>

using namespace Platform::Windowing;

namespace {

constexpr LRESULT kBackgroundErased = 1;
// The low four bits of a system command are the system's own.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

// Keeps an icon of the window and returns the one it replaces.
HICON ExchangeIcon(HWND hWnd, WPARAM size, const HICON* icon)
{
    // A null icon pointer just reads the slot, while a pointer to a null icon clears it. That is
    // why WM_GETICON and WM_SETICON can share this code.
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    WindowObject* window = table.Find(hWnd);
    if (!window)
        return nullptr;
    // Every size other than ICON_BIG selects the small icon.
    HICON& slot = size == ICON_BIG ? window->bigIcon : window->smallIcon;
    const HICON previous = slot;
    if (icon)
        slot = *icon;
    return previous;
}

} // namespace

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT:
        // Clears the paint mark; otherwise UpdateWindow would send WM_PAINT again for a window
        // that draws nothing itself.
        ValidateRect(hWnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // A context of BeginPaint gets the class brush; without one nothing is drawn.
        EraseWithClassBrush(hWnd, reinterpret_cast<HDC>(wParam));
        return kBackgroundErased;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_SYSCOMMAND:
        // 0xF063 masked with 0xFFF0 gives 0xF060, which is SC_CLOSE. The close goes out as a
        // message so that the window's own procedure can refuse it before DestroyWindow is
        // reached.
        if ((wParam & kSystemCommandMask) == SC_CLOSE)
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETTEXT:
        return SetWindowTextA(hWnd, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
        return GetWindowTextA(hWnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLengthA(hWnd);
    case WM_SETICON: {
        const HICON icon = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(ExchangeIcon(hWnd, wParam, &icon));
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(ExchangeIcon(hWnd, wParam, nullptr));
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}
