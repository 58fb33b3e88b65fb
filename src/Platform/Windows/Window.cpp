/*
 * Creates, shows, hides and destroys the windows of this process, whose state lives in the shared
 * WindowTable. CreateWindowExA inserts the window, publishes it and only then runs its procedure;
 * DestroyWindow runs the procedure first and removes the entry afterwards. The table's mutex is
 * held for short lookups and edits and released before a window procedure is called, since
 * procedures may call back into these functions. Because of that, a window may have changed or
 * gone after each such call.
 */
#include "Platform/Windows/Window.h"

#include "Platform/Kernel/Threads.h"
#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/Displays.h"
#include "Platform/Windows/MessageQueue.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowClassTable.h"
#include "Platform/Windows/WindowFrame.h"
#include "Platform/Windows/WindowSurface.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/X11Display.h"

#include <algorithm>

namespace {

using namespace Platform::Windowing;

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr LRESULT kCreateRefused = -1;

// CW_USEDEFAULT picks a place and size on the primary monitor.
RECT InitialRect(int x, int y, int width, int height)
{
    // A default x discards the caller's y as well: CW_USEDEFAULT with y 50 still gives the top of
    // the primary monitor.
    if (x == CW_USEDEFAULT) {
        const RECT screen = Platform::Windowing::PrimaryMonitorRect();
        x = screen.left;
        y = screen.top;
    }
    // The width alone decides: when it is CW_USEDEFAULT the given height is ignored and the size
    // is 640 by 480. Negative sizes become 0 below.
    if (width == CW_USEDEFAULT) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    return RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
}

// Windows of the process that are shown together with hWnd: it and its children.
void SetVisible(HWND hWnd, bool visible, bool& changed)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    WindowObject* window = table.Find(hWnd);
    if (!window)
        return;
    // Only this window's own bit is compared and changed. Children keep theirs, and
    // IsWindowVisible takes the parents into account.
    const bool was = (window->style & WS_VISIBLE) != 0;
    changed = was != visible;
    if (visible)
        window->style |= WS_VISIBLE;
    else
        window->style &= ~WS_VISIBLE;
    if (visible && changed)
        window->needsPaint = true;
}

bool IsTopLevelActivatable(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    return window && !window->parent && (window->exStyle & WS_EX_NOACTIVATE) == 0;
}

void MaximiseToMonitor(HWND hWnd)
{
    RECT window{};
    GetWindowRect(hWnd, &window);
    const HMONITOR monitor = MonitorFromRect(&window, MONITOR_DEFAULTTOPRIMARY);
    // The primary monitor's rectangle is the starting value, so it stands if MonitorRect leaves
    // the area unfilled. SetWindowPos is called with no table lock held because it sends messages.
    RECT area = Platform::Windowing::PrimaryMonitorRect();
    Platform::Windowing::MonitorRect(monitor, area);
    SetWindowPos(hWnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChangeStyle(HWND hWnd, DWORD add, DWORD remove)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    // Bits are removed before others are added, so a bit named in both ends up set.
    if (WindowObject* window = table.Find(hWnd))
        window->style = (window->style & ~remove) | add;
}

} // namespace

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam)
{
    const auto windowClass = FindWindowClass(lpClassName);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The desktop as parent or owner makes a top-level window.
    const bool onDesktop = hWndParent == DesktopWindowHandle();
    // With the desktop as parent, WS_CHILD is accepted, but the window is stored without a parent
    // and the menu argument is not taken as a child id.
    if (onDesktop)
        hWndParent = nullptr;
    const bool child = (dwStyle & WS_CHILD) != 0 && hWndParent;
    if ((dwStyle & WS_CHILD) && !hWndParent && !onDesktop) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // A window of another process may be the parent: the child lives here and goes
    // with that window (ForeignParents.h).
    const bool foreignParent = hWndParent && !IsLocalWindowHandle(hWndParent) && IsSessionWindow(hWndParent);
    HWND created = nullptr;
    {
        WindowTable& table = WindowTable::Instance();
        // One lock covers the parent check and the insertion, so a local parent cannot leave the
        // table in between.
        std::lock_guard lock(table.mutex);
        // A top-level window's "parent" is its owner; owners change nothing here.
        if (hWndParent && !foreignParent && !table.Find(hWndParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        WindowObject window;
        window.text = lpWindowName ? lpWindowName : "";
        window.parent = child ? FromHwnd(hWndParent) : 0;
        window.className = windowClass->name;
        window.procedure = windowClass->definition.lpfnWndProc;
        window.instance = hInstance;
        // WS_VISIBLE is held back so that the ShowWindow call at the end sees a real change;
        // otherwise WM_SHOWWINDOW would not be sent and needsPaint would not be set.
        window.style = dwStyle & ~WS_VISIBLE;
        window.exStyle = dwExStyle;
        window.rect = InitialRect(X, Y, nWidth, nHeight);
        window.threadId = GetCurrentThreadId();
        window.queue = CurrentQueue();
        // For a child the menu argument carries its control id.
        window.id = child ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
        const uintptr_t handle = table.NextHandle();
        table.Insert(handle, std::move(window));
        created = ToHwnd(handle);
    }
    OpenSessionPort();
    PublishWindow(created);

    // The values follow the member order of CREATESTRUCTA, height before width and y before x.
    // They are the caller's own: the style still has WS_VISIBLE and sizes may still be
    // CW_USEDEFAULT. The structure lives on this stack frame, so a procedure must not keep its
    // address.
    CREATESTRUCTA create{
        lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    // A refused WM_NCCREATE skips WM_CREATE, yet DestroyWindow still sends WM_DESTROY and
    // WM_NCDESTROY.
    if (!CallProcedure(created, WM_NCCREATE, 0, createParam) ||
        CallProcedure(created, WM_CREATE, 0, createParam) == kCreateRefused) {
        DestroyWindow(created);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE and still answered success.
    if (!IsWindow(created))
        return nullptr;
    if (dwStyle & WS_VISIBLE)
        ShowWindow(created, (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return created;
}

BOOL IsWindow(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    // The desktop is answered first, then handles of other processes through the session, and only
    // local handles through the table.
    if (hWnd == DesktopWindowHandle())
        return TRUE;
    if (!IsLocalWindowHandle(hWnd))
        return IsSessionWindow(hWnd) ? TRUE : FALSE;
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    return table.Find(hWnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hWnd)
{
    std::vector<uintptr_t> subtree;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        WindowObject* window = table.Find(hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (window->destroying)
            return TRUE; // a procedure destroying its window again from WM_DESTROY
        // The whole subtree is marked under one lock, so a nested DestroyWindow on any of its
        // windows returns TRUE at once instead of sending the messages twice.
        subtree = table.Subtree(FromHwnd(hWnd));
        for (uintptr_t handle : subtree)
            table.windows.at(handle).destroying = true;
    }
    if (Foreground() == hWnd)
        ChangeForeground(nullptr);
    for (uintptr_t handle : subtree)
        CallProcedure(ToHwnd(handle), WM_DESTROY, 0, 0);
    // WM_NCDESTROY goes through the list backwards, so the window being destroyed gets its last
    // message after its descendants.
    for (auto handle = subtree.rbegin(); handle != subtree.rend(); ++handle)
        CallProcedure(ToHwnd(*handle), WM_NCDESTROY, 0, 0);

    std::vector<std::shared_ptr<MessageQueue>> queues;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        // Queues are collected before the removal, as the entries that name them go with it.
        // Windows of a subtree may belong to different threads; a queue shared by several is
        // listed several times.
        for (uintptr_t handle : subtree)
            if (const WindowObject* window = table.Find(handle); window && window->queue)
                queues.push_back(window->queue);
        table.Remove(FromHwnd(hWnd));
    }
    for (uintptr_t handle : subtree) {
        for (const auto& queue : queues)
            queue->ForgetWindow(ToHwnd(handle));
        WithdrawWindow(ToHwnd(handle));
        DestroyNativeWindow(ToHwnd(handle));
        Platform::Windowing::ForgetWindowSurface(ToHwnd(handle));
    }
    return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (!IsWindow(hWnd) || !IsLocalWindowHandle(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // This looks at the parents too, while SetVisible compares only the window's own bit. Hiding a
    // visible child of a hidden parent therefore sends WM_SHOWWINDOW but returns FALSE.
    const BOOL wasVisible = IsWindowVisible(hWnd);
    const bool show = nCmdShow != SW_HIDE;
    bool changed = false;
    // Every command but SW_HIDE counts as showing, so a minimised window has WS_VISIBLE set along
    // with WS_MINIMIZE.
    SetVisible(hWnd, show, changed);
    if (changed)
        CallProcedure(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);

    switch (nCmdShow) {
    case SW_SHOWMAXIMIZED:
        ChangeStyle(hWnd, WS_MAXIMIZE, WS_MINIMIZE);
        MaximiseToMonitor(hWnd);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        ChangeStyle(hWnd, WS_MINIMIZE, WS_MAXIMIZE);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        ChangeStyle(hWnd, 0, WS_MINIMIZE | WS_MAXIMIZE);
        break;
    default:
        break;
    }

    // SW_SHOW leaves WS_MINIMIZE alone, so a minimised window shown that way stays minimised and
    // is not activated; SW_RESTORE clears the bit first.
    const bool activates = nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWMAXIMIZED || nCmdShow == SW_SHOW ||
                           nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWDEFAULT;
    if (!show && Foreground() == hWnd)
        ChangeForeground(nullptr);
    else if (activates && IsTopLevelActivatable(hWnd) && !IsIconic(hWnd))
        ChangeForeground(hWnd);
    SyncNativeWindow(hWnd);
    PublishWindow(hWnd);
    return wasVisible;
}

BOOL CloseWindow(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ShowWindow(hWnd, SW_MINIMIZE);
    return TRUE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    // A top-level window has parent 0, which ends the walk. One hidden ancestor is enough for
    // FALSE.
    for (const WindowObject* window = table.Find(hWnd); window; window = table.Find(window->parent))
        if ((window->style & WS_VISIBLE) == 0)
            return FALSE;
    // The loop also ends at once for an unknown handle, so this lookup tells that case from a
    // chain that is visible throughout.
    return table.Find(hWnd) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    return window && (window->style & WS_MINIMIZE) ? TRUE : FALSE;
}
