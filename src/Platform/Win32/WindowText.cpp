/*
 * Keeps an in-process tree of windows that have only a text, a parent and children, and answers
 * the window calls from it. CreateTextWindow adds an entry, the calls look it up by handle, and
 * DestroyWindow removes it with its whole subtree. All of them share one table and hold its mutex
 * while they use it. The table's own methods do not lock, so they must be called with the mutex
 * held.
 */
#include "Platform/Win32/WindowText.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Windows refer to each other by handle. A parent of 0 means top level, and a window's handle
// stands in exactly one list, the one Siblings returns.
struct WindowObject {
    std::string text;
    uintptr_t parent = 0;
    std::vector<uintptr_t> children; // creation order
};

// Every window of the process. Handles are never reused, so a destroyed window's
// handle stays invalid.
class WindowTable {
public:
    static WindowTable& Instance()
    {
        static WindowTable table;
        return table;
    }

    // Guards all the members below. It is not recursive, so a function holding it must not call
    // another that locks it.
    std::mutex mutex;
    // Adding to a map leaves its other elements in place; CreateTextWindow relies on this when it
    // uses the parent's pointer after the insertion.
    std::map<uintptr_t, WindowObject> windows;
    std::vector<uintptr_t> topLevel; // first is the top of the order

    uintptr_t NextHandle()
    {
        // The step comes before the return, so the first handle is 0x10004.
        m_nextHandle += 4;
        return m_nextHandle;
    }

    WindowObject* Find(HWND hWnd)
    {
        auto found = windows.find(reinterpret_cast<uintptr_t>(hWnd));
        return found == windows.end() ? nullptr : &found->second;
    }

    // The list the window is in: its parent's children or the top-level windows.
    std::vector<uintptr_t>& Siblings(const WindowObject& window)
    {
        // at() throws if the parent is gone, so a window has to leave the table before its parent
        // does.
        return window.parent ? windows.at(window.parent).children : topLevel;
    }

    void Destroy(uintptr_t handle)
    {
        auto found = windows.find(handle);
        if (found == windows.end())
            return;
        // A copy is needed because each child's Destroy erases its handle from the original list,
        // which would invalidate the loop's iterators.
        const std::vector<uintptr_t> children = found->second.children;
        for (uintptr_t child : children)
            Destroy(child);
        // The window is unlinked while its entry still exists, since Siblings reads the parent
        // from it.
        std::vector<uintptr_t>& siblings = Siblings(found->second);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
        windows.erase(handle);
    }

private:
    uintptr_t m_nextHandle = 0x10000;
};

HWND ToHwnd(uintptr_t handle)
{
    return reinterpret_cast<HWND>(handle);
}

HWND First(const std::vector<uintptr_t>& list)
{
    return list.empty() ? nullptr : ToHwnd(list.front());
}

HWND Neighbour(const std::vector<uintptr_t>& list, uintptr_t handle, int step)
{
    auto at = std::find(list.begin(), list.end(), handle);
    const auto index = (at - list.begin()) + step;
    // Stepping off either end gives null: from index 0 a step of -1 gives -1, and from the last of
    // three a step of 1 gives 3.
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
    // Checked after the handle, so an invalid window sets the last error even when there is no
    // buffer; a bad buffer alone returns 0 without setting it.
    if (!lpString || nMaxCount < 1)
        return 0;
    // nMaxCount includes the terminating zero: the text "Hello" with 4 copies "Hel" and returns 3.
    const size_t count = std::min(window->text.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpString, window->text.data(), count);
    lpString[count] = '\0';
    return static_cast<int>(count);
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
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A null pointer empties the text and still counts as success.
    window->text = lpString ? lpString : "";
    return TRUE;
}

HWND GetTopWindow(HWND hWnd)
{
    if (!hWnd) {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        return First(table.topLevel);
    }
    // No lock is held at this point, because GetWindow takes the mutex itself. It also reports an
    // invalid handle.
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
    // No owner is recorded for a window, so the answer is null without an error.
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
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A top-level window gives null as well, but leaves the last error alone, unlike an invalid
    // handle.
    return ToHwnd(window->parent);
}

BOOL IsWindow(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    return table.Find(hWnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    if (!table.Find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The whole subtree goes under one lock, so other threads see either all of it or none.
    table.Destroy(reinterpret_cast<uintptr_t>(hWnd));
    return TRUE;
}

namespace Platform {

HWND CreateTextWindow(HWND parent, const char* text)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    WindowObject* parentWindow = nullptr;
    // The parent is checked before a handle is taken, so a failed call leaves the table unchanged.
    if (parent) {
        parentWindow = table.Find(parent);
        if (!parentWindow) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    const uintptr_t handle = table.NextHandle();
    WindowObject window;
    window.text = text ? text : "";
    window.parent = reinterpret_cast<uintptr_t>(parent);
    table.windows.emplace(handle, std::move(window));
    // A child goes to the end of its parent's list, a top-level window to the front, so
    // GetTopWindow(nullptr) returns the newest one.
    if (parentWindow)
        parentWindow->children.push_back(handle);
    else
        table.topLevel.insert(table.topLevel.begin(), handle);
    return ToHwnd(handle);
}

} // namespace Platform
