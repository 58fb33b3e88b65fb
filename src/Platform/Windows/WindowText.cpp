/*
 * Answers the text and relation calls for windows out of the shared window table. Lookups run
 * under the table's mutex, and a window handle the table lacks sets ERROR_INVALID_WINDOW_HANDLE.
 * SetWindowTextA and CreateTextWindow change the table, release the mutex and only then publish
 * the window to the session. GetParent is the one call here that also answers for windows of other
 * processes, from their session records.
 */
#include "Platform/Windows/WindowText.h"

#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/X11Display.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Platform::Windowing::IsLocalWindowHandle;
using Platform::Windowing::ToHwnd;
using Platform::Windowing::WindowObject;
using Platform::Windowing::WindowTable;

namespace {

HWND First(const std::vector<uintptr_t>& list)
{
    return list.empty() ? nullptr : ToHwnd(list.front());
}

// Steps from the handle's place in the list and gives null past either end. In {A, B, C}, B with
// step 1 gives C, while C with step 1 gives index 3, the size of the list, so null.
HWND Neighbour(const std::vector<uintptr_t>& list, uintptr_t handle, int step)
{
    auto at = std::find(list.begin(), list.end(), handle);
    // The index is signed, so that stepping back from the first entry gives -1 and not a huge
    // number.
    const auto index = (at - list.begin()) + step;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(list.size()))
        return nullptr;
    return ToHwnd(list[static_cast<size_t>(index)]);
}

} // namespace

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return Platform::Windowing::CopyToCallerBuffer(window->text, lpString, nMaxCount);
}

int GetWindowTextLengthA(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(window->text.size());
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        WindowObject* window = table.Find(hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        window->text = lpString ? lpString : "";
    }
    // The table's mutex is not recursive and SyncNativeWindow takes it again to read the window,
    // so the block above has to end first.
    Platform::Windowing::PublishWindow(hWnd);
    Platform::Windowing::SyncNativeWindow(hWnd); // the X window's title
    return TRUE;
}

HWND GetTopWindow(HWND hWnd)
{
    if (!hWnd) {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        return First(table.topLevel);
    }
    // GetWindow locks the table itself; the lock above lives only inside the branch for null.
    return GetWindow(hWnd, GW_CHILD);
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const uintptr_t handle = reinterpret_cast<uintptr_t>(hWnd);
    // For a top-level window this is the stacking order, so GW_HWNDNEXT steps to the window below
    // it; for a child it is the creation order.
    const std::vector<uintptr_t>& siblings = table.Siblings(*window);
    switch (uCmd) {
    case GW_HWNDFIRST:
        return First(siblings);
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : ToHwnd(siblings.back());
    case GW_HWNDNEXT:
        return Neighbour(siblings, handle, 1);
    case GW_HWNDPREV:
        return Neighbour(siblings, handle, -1);
    case GW_OWNER:
        return nullptr;
    case GW_CHILD:
        return First(window->children);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetParent(HWND hWnd)
{
    // A handle this process did not make is looked up in the session's records. Null goes on to
    // the table and fails there.
    if (hWnd && !IsLocalWindowHandle(hWnd)) {
        const std::optional<Platform::Windowing::SessionWindow> foreign =
            Platform::Windowing::FindSessionWindow(hWnd);
        if (!foreign)
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return foreign ? foreign->parent : nullptr;
    }
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return ToHwnd(window->parent);
}

namespace Platform {

HWND CreateTextWindow(HWND parent, const char* text)
{
    HWND created = nullptr;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        // The parent check, the new handle and the insertion share one lock, so the parent cannot
        // vanish in between.
        if (parent && !table.Find(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        const uintptr_t handle = table.NextHandle();
        WindowObject window;
        window.text = text ? text : "";
        window.parent = reinterpret_cast<uintptr_t>(parent);
        table.Insert(handle, std::move(window));
        created = ToHwnd(handle);
    }
    Windowing::PublishWindow(created);
    return created;
}

} // namespace Platform
