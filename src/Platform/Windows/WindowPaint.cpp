/*
 * Tracks which windows need painting and sends WM_PAINT on demand. The state is one flag per
 * window in the window table, so rectangles passed by callers are ignored and a window is marked
 * as a whole. Invalidating sets the flag, validating clears it, and UpdateWindow sends the message
 * while it is set.
 */
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowTable.h"

using namespace Platform::Windowing;

namespace {

// Marks windows as needing painting or not; the desktop stands for every
// top-level window of the process.
bool MarkPaint(HWND hWnd, bool needsPaint, bool withChildren)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    std::vector<uintptr_t> targets;
    // A null handle means the same as the desktop, and both include the children whatever the
    // caller asked for.
    if (!hWnd || hWnd == DesktopWindowHandle()) {
        targets = table.topLevel;
        withChildren = true;
    } else if (table.Find(hWnd)) {
        targets.push_back(FromHwnd(hWnd));
    } else {
        return false;
    }
    for (uintptr_t target : targets) {
        const std::vector<uintptr_t> windows =
            withChildren ? table.Subtree(target) : std::vector<uintptr_t>{target};
        for (uintptr_t handle : windows)
            table.windows.at(handle).needsPaint = needsPaint;
    }
    return true;
}

bool NeedsPaint(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    return window && window->needsPaint;
}

} // namespace

BOOL RedrawWindow(HWND hWnd, const RECT*, void*, UINT flags)
{
    const bool children = (flags & RDW_ALLCHILDREN) != 0;
    bool known = true;
    // Invalidation wins when both kinds of flag are given. With neither, nothing is looked up and
    // the handle counts as known.
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT))
        known = MarkPaint(hWnd, true, children);
    else if (flags & RDW_VALIDATE)
        known = MarkPaint(hWnd, false, children);
    if (!known) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Updates the named window itself, not its children. The desktop and null stand for many
    // windows and are not painted at once.
    if ((flags & RDW_UPDATENOW) && hWnd && hWnd != DesktopWindowHandle())
        UpdateWindow(hWnd);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL)
{
    if (!MarkPaint(hWnd, true, false)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT*)
{
    if (!MarkPaint(hWnd, false, false)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    // The update area is either the whole client area or empty.
    const bool needsPaint = NeedsPaint(hWnd);
    if (lpRect) {
        *lpRect = RECT{};
        if (needsPaint)
            GetClientRect(hWnd, lpRect);
    }
    return needsPaint ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A hidden window keeps its mark, so it can still be painted once visible. The message is sent
    // with no lock held, since the procedure will call ValidateRect or similar.
    if (NeedsPaint(hWnd) && IsWindowVisible(hWnd))
        SendMessageA(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}
