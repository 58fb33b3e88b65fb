/*
 * Reads and changes the values kept with each window: its longs, layered attributes, owner thread
 * and class name. The four long functions all pass through AccessLong, which does the lookup, the
 * read and the optional write under one hold of the table's lock. Calls for windows outside this
 * process's table fail, except that class names are also found in the session's records.
 */
#include "Platform/Windows/Window.h"

#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowTable.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

using namespace Platform::Windowing;

namespace {

// Reads or writes one value of the window; nothing for an unknown index.
bool AccessLong(HWND hWnd, int index, const LONG_PTR* newValue, LONG_PTR& oldValue)
{
    // A null newValue means a plain read. Otherwise the old value is fetched and replaced under
    // the same lock, so no other thread's write through here can fall between the two.
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Set for the fields that need no conversion, which share the code after the switch. The other
    // cases convert their values and return by themselves.
    LONG_PTR* intValue = nullptr;
    switch (index) {
    case GWL_STYLE:
        // The cast to LONG keeps the sign of a 32-bit value: a style of 0x80000000 is returned as
        // -2147483648, also where LONG_PTR is wider.
        oldValue = static_cast<LONG>(window->style);
        if (newValue)
            window->style = static_cast<DWORD>(*newValue);
        return true;
    case GWL_EXSTYLE:
        oldValue = static_cast<LONG>(window->exStyle);
        if (newValue)
            window->exStyle = static_cast<DWORD>(*newValue);
        return true;
    case GWL_WNDPROC:
        // The old procedure is what a subclassing caller keeps to pass messages on through
        // CallWindowProcA.
        oldValue = reinterpret_cast<LONG_PTR>(window->procedure);
        if (newValue)
            window->procedure = reinterpret_cast<WNDPROC>(*newValue);
        return true;
    case GWL_HINSTANCE:
        oldValue = reinterpret_cast<LONG_PTR>(window->instance);
        if (newValue)
            window->instance = reinterpret_cast<HINSTANCE>(*newValue);
        return true;
    case GWL_HWNDPARENT:
        // The parent can be read but not replaced here: a write leaves it unchanged and reports
        // failure, so SetWindowLongPtrA returns 0.
        oldValue = static_cast<LONG_PTR>(window->parent);
        return !newValue;
    case GWL_USERDATA:
        intValue = &window->userData;
        break;
    case GWL_ID:
        intValue = &window->id;
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    oldValue = *intValue;
    if (newValue)
        *intValue = *newValue;
    return true;
}

} // namespace

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    LONG_PTR value = 0;
    // A result of 0 can be a stored 0 or a failure.
    return AccessLong(hWnd, nIndex, nullptr, value) ? value : 0;
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    LONG_PTR value = 0;
    return AccessLong(hWnd, nIndex, &dwNewLong, value) ? value : 0;
}

LONG GetWindowLongA(HWND hWnd, int nIndex)
{
    // Cuts the value to a LONG. Where pointers are wider, a procedure or instance has to be read
    // with GetWindowLongPtrA.
    return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex));
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, dwNewLong));
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    WindowObject* window = table.Find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The window must already have WS_EX_LAYERED, for example set through GWL_EXSTYLE.
    if ((window->exStyle & WS_EX_LAYERED) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    window->layeredKey = crKey;
    window->layeredAlpha = bAlpha;
    window->layeredFlags = dwFlags;
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hwnd);
    // An unknown window and one without the layered style both fail, but with different error
    // codes. Null output pointers are skipped below.
    if (!window || (window->exStyle & WS_EX_LAYERED) == 0) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (pcrKey)
        *pcrKey = window->layeredKey;
    if (pbAlpha)
        *pbAlpha = window->layeredAlpha;
    if (pdwFlags)
        *pdwFlags = window->layeredFlags;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A window found in this table belongs to this process, so its own process id is the answer.
    if (lpdwProcessId)
        *lpdwProcessId = static_cast<DWORD>(getpid());
    return window->threadId;
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    // Other processes' windows are answered from the session's records. A null handle goes on to
    // the table lookup instead.
    if (hWnd && !IsLocalWindowHandle(hWnd)) {
        const std::optional<SessionWindow> foreign = FindSessionWindow(hWnd);
        if (!foreign) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return CopyToCallerBuffer(foreign->className, lpClassName, nMaxCount);
    }
    // The lock stays held during the copy, because the name is read straight from the table's
    // entry.
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CopyToCallerBuffer(window->className, lpClassName, nMaxCount);
}
