/*
 * Computes where windows lie on the screen, converts between window and client coordinates, and
 * moves, resizes and reorders windows. A stored rectangle includes the frame and, for a child, is
 * relative to the parent's client area, so screen positions are found by adding up the ancestors'
 * client origins. FrameInsets is the one source of frame sizes for all these conversions.
 * SetWindowPos changes the table in short locked sections and sends its messages between them,
 * unlocked.
 */
#include "Platform/Windows/Window.h"

#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowFrame.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/X11Display.h"

#include <algorithm>

namespace Platform::Windowing {

namespace {

// Frame sizes in pixels. AdjustWindowRectEx adds them and GetClientRect takes them off, both
// through FrameInsets, so a change here reaches both directions.
constexpr LONG kThickFrame = 8;
constexpr LONG kThinFrame = 1;
constexpr LONG kDialogFrame = 3;
constexpr LONG kCaptionHeight = 23;
constexpr LONG kMenuHeight = 20;

LONG Width(const RECT& rect)
{
    return rect.right - rect.left;
}
LONG Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

// The screen position of a window's client area's origin. A parent in another
// process counts as placed at the screen's origin.
POINT ClientOrigin(WindowTable& table, const WindowObject& window)
{
    // Needs the table's lock held by the caller. A top-level window at (100, 100) with a thick
    // frame and caption has its client origin at (108, 131); a frameless child at (10, 20) in it
    // then gives (118, 151). The recursion ends at a window whose parent is not in the table.
    const RECT insets = FrameInsets(window.style, window.exStyle, false);
    POINT origin{window.rect.left + insets.left, window.rect.top + insets.top};
    if (const WindowObject* parent = table.Find(window.parent)) {
        const POINT parentOrigin = ClientOrigin(table, *parent);
        origin.x += parentOrigin.x;
        origin.y += parentOrigin.y;
    }
    return origin;
}

bool ScreenRect(HWND hWnd, RECT& rect)
{
    // The desktop is answered from the display layout, without looking in the table.
    if (hWnd == DesktopWindowHandle()) {
        rect = VirtualScreenRect();
        return true;
    }
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window)
        return false;
    rect = window->rect;
    // A child's rectangle is relative to its parent's client area and must be shifted; a top-level
    // one is already in screen coordinates.
    if (const WindowObject* parent = table.Find(window->parent)) {
        const POINT origin = ClientOrigin(table, *parent);
        rect = {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
    }
    return true;
}

} // namespace

RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    (void)exStyle;
    // The widest frame wins when several style bits are set: thick before dialog before thin.
    LONG side = 0;
    if (style & WS_THICKFRAME)
        side = kThickFrame;
    else if (style & WS_DLGFRAME)
        side = kDialogFrame;
    else if (style & WS_BORDER)
        side = kThinFrame;
    LONG top = side;
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so both are compared. A plain
    // non-zero test would give a caption to a window with just a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        top += kCaptionHeight;
    if (menu)
        top += kMenuHeight;
    // The fields hold widths, not coordinates. Thick frame and caption give 8 at the sides and
    // bottom and 8 + 23 = 31 at the top, or 51 with a menu.
    return RECT{side, top, side, side};
}

} // namespace Platform::Windowing

using namespace Platform::Windowing;

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    RECT rect{};
    if (!ScreenRect(hWnd, rect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect)
        *lpRect = rect;
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    RECT rect{};
    // The styles stay 0 for the desktop and for other processes' windows. Their sizes are client
    // sizes already, and style 0 makes the insets below 0.
    DWORD style = 0;
    DWORD exStyle = 0;
    if (hWnd == DesktopWindowHandle()) {
        rect = VirtualScreenRect();
    } else if (!IsLocalWindowHandle(hWnd)) {
        const std::optional<SessionWindow> foreign = FindSessionWindow(hWnd);
        if (!foreign) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        rect = RECT{0, 0, foreign->clientWidth, foreign->clientHeight};
    } else {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        const WindowObject* window = table.Find(hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        rect = window->rect;
        style = window->style;
        exStyle = window->exStyle;
    }
    // A 200 by 100 window with thick frame and caption has a client area of 200 - 16 = 184 by 100
    // - 39 = 61. A window smaller than its frame gives 0, not a negative size.
    const RECT insets = FrameInsets(style, exStyle, false);
    if (lpRect)
        *lpRect = RECT{0, 0, std::max(0, Width(rect) - insets.left - insets.right),
                       std::max(0, Height(rect) - insets.top - insets.bottom)};
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A client area {0, 0, 640, 480} with thick frame and caption becomes {-8, -31, 648, 488}, a
    // window of 656 by 519.
    const RECT insets = FrameInsets(dwStyle, dwExStyle, bMenu != FALSE);
    lpRect->left -= insets.left;
    lpRect->top -= insets.top;
    lpRect->right += insets.right;
    lpRect->bottom += insets.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window || !lpPoint) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const POINT origin = ClientOrigin(table, *window);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window || !lpPoint) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The reverse of ClientToScreen: with the client origin at (108, 131), the screen point (118,
    // 151) becomes (10, 20).
    const POINT origin = ClientOrigin(table, *window);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    // This structure travels through the whole call: filled from the arguments, open to changes by
    // the window's procedure, then applied and reported.
    WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
    RECT before{};
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        const WindowObject* window = table.Find(hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        before = window->rect;
        // The arguments that the flags switch off are replaced by the current values, so the
        // procedure sees the real position and size.
        if (uFlags & SWP_NOMOVE) {
            pos.x = before.left;
            pos.y = before.top;
        }
        if (uFlags & SWP_NOSIZE) {
            pos.cx = Width(before);
            pos.cy = Height(before);
        }
    }
    // Sent without the lock, because the procedure may call back into the window functions. It may
    // also edit the structure, so from here on pos.flags counts and not uFlags.
    if (!(uFlags & SWP_NOSENDCHANGING))
        SendMessageA(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    bool moved = false;
    bool sized = false;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        // Looked up again because the procedure may have destroyed the window during the message.
        WindowObject* window = table.Find(hWnd);
        if (!window)
            return FALSE;
        const RECT after{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
        moved = after.left != before.left || after.top != before.top;
        sized = Width(after) != Width(before) || Height(after) != Height(before);
        window->rect = after;
        // Z order is kept for top-level windows; a child's place among its siblings is not changed
        // here.
        if (!(pos.flags & SWP_NOZORDER) && !window->parent) {
            if (pos.hwndInsertAfter == HWND_TOPMOST)
                window->exStyle |= WS_EX_TOPMOST;
            else if (pos.hwndInsertAfter == HWND_NOTOPMOST)
                window->exStyle &= ~WS_EX_TOPMOST;
            std::vector<uintptr_t>& order = table.topLevel;
            const uintptr_t handle = FromHwnd(hWnd);
            // The list runs from front to back, so the bottom is its end.
            if (pos.hwndInsertAfter == HWND_BOTTOM) {
                order.erase(std::remove(order.begin(), order.end(), handle), order.end());
                order.push_back(handle);
            } else if (table.Find(pos.hwndInsertAfter) && pos.hwndInsertAfter != hWnd) {
                // The window is removed before the search, as removal shifts positions. Moving A
                // behind B in A, B, C first leaves B, C and then gives B, A, C. A reference window
                // that is not top-level puts A at the end.
                order.erase(std::remove(order.begin(), order.end(), handle), order.end());
                auto after = std::find(order.begin(), order.end(), FromHwnd(pos.hwndInsertAfter));
                order.insert(after == order.end() ? after : after + 1, handle);
            } else {
                // Reached when the handle names no other window in the table, as with HWND_TOP.
                table.BringToTop(handle);
            }
        }
        if (sized && !(pos.flags & SWP_NOREDRAW))
            window->needsPaint = true;
    }
    // Visibility changes after the new rectangle is stored and the lock released. If both flags
    // are set, showing wins.
    if (pos.flags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, (pos.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (pos.flags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    // Sent even if nothing changed, while WM_MOVE and WM_SIZE follow just for a real difference
    // from the rectangle read at the start.
    SendMessageA(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (moved)
        SendMessageA(hWnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
    if (sized) {
        // WM_SIZE carries the client size, not the window size. GetClientRect takes the table's
        // lock itself, so it must not be held here.
        RECT client{};
        GetClientRect(hWnd, &client);
        SendMessageA(hWnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    }
    // Both come last, after the procedure has handled the messages and possibly changed the window
    // again.
    SyncNativeWindow(hWnd);
    PublishWindow(hWnd);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    // SWP_NOZORDER makes the null insert-after handle irrelevant. Without repainting, a new size
    // leaves the paint mark as it was.
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}
