/*
 * Lists windows and hands them one by one to a caller's callback. The handles come from two
 * sources, this process's window table and the session's records of other processes, and are
 * gathered into a vector first. The table's lock is released before the callback runs, so a
 * callback may call window functions that take it.
 */
#include "Platform/Windows/Window.h"

#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowTable.h"

#include <algorithm>
#include <vector>

using namespace Platform::Windowing;

namespace {

// The caller must hold the table's lock. Handles without an entry and windows under destruction
// are left out.
void AppendLocal(const WindowTable& table, const std::vector<uintptr_t>& handles, std::vector<HWND>& windows)
{
    for (uintptr_t handle : handles) {
        const auto found = table.windows.find(handle);
        if (found != table.windows.end() && !found->second.destroying)
            windows.push_back(ToHwnd(handle));
    }
}

// The direct children of a window: this process's from its table (made under its
// own window or under another process's), then the other processes' from their records.
std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        if (const WindowObject* window = table.Find(parent))
            AppendLocal(table, window->children, children);
        else if (const auto foreign = table.foreignChildren.find(FromHwnd(parent));
                 foreign != table.foreignChildren.end())
            AppendLocal(table, foreign->second, children);
    }
    // The records can also name this process's windows. Those were taken from the table above, so
    // they are skipped here to avoid listing them twice.
    for (const SessionWindow& window : SessionChildren(parent))
        if (!IsLocalWindowHandle(window.hwnd))
            children.push_back(window.hwnd);
    return children;
}

// Puts each child directly before its own descendants: children A and B, with A1 under A, give A,
// A1, B. The lock is taken anew for each parent, so the tree may change between steps.
void AppendDescendants(HWND parent, std::vector<HWND>& windows)
{
    for (HWND child : ChildrenOf(parent)) {
        windows.push_back(child);
        AppendDescendants(child, windows);
    }
}

std::vector<HWND> TopLevelWindows()
{
    // The result runs from the highest handle to the lowest, not in z order: 5, 9 and 7 come out
    // as 9, 7, 5.
    std::vector<HWND> windows;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        AppendLocal(table, table.topLevel, windows);
    }
    for (const SessionWindow& window : OtherProcessesWindows())
        windows.push_back(window.hwnd);
    // Handles are numbered in the order the session made the windows.
    std::sort(windows.begin(), windows.end(), [](HWND a, HWND b) { return FromHwnd(a) > FromHwnd(b); });
    return windows;
}

BOOL Walk(const std::vector<HWND>& windows, WNDENUMPROC callback, LPARAM lParam)
{
    if (!callback)
        return FALSE;
    // The first FALSE from the callback ends the walk and becomes the result; an empty list gives
    // TRUE. The list is a snapshot, so a window destroyed by the callback is still passed on.
    for (HWND window : windows)
        if (!callback(window, lParam))
            return FALSE;
    return TRUE;
}

} // namespace

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    return Walk(TopLevelWindows(), lpEnumFunc, lParam);
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!hWndParent || hWndParent == DesktopWindowHandle())
        return EnumWindows(lpEnumFunc, lParam);
    std::vector<HWND> windows;
    AppendDescendants(hWndParent, windows);
    return Walk(windows, lpEnumFunc, lParam);
}
