/*
 * Keeps the process's foreground and focus windows and tells threads when activation passes
 * between them. Both handles sit in one shared state with its own mutex, apart from the window
 * table's lock. ChangeForeground updates that state first, then raises the window, and notifies
 * the threads last with no lock held. The public functions are thin layers over this state.
 */
#include "Platform/Windows/MessageQueue.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowFrame.h"
#include "Platform/Windows/WindowTable.h"

#include <mutex>

namespace Platform::Windowing {

namespace {

struct FocusState {
    std::mutex mutex;
    HWND foreground = nullptr;
    HWND focus = nullptr;
};

FocusState& Focus()
{
    // Allocated once and not deleted, so it stays usable while static objects are destroyed at
    // exit.
    static FocusState* state = new FocusState;
    return *state;
}

// Gives 0 for a window that is not in this process's table, such as one already destroyed.
DWORD ThreadOf(HWND hwnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hwnd);
    return window ? window->threadId : 0;
}

// The top-level windows of a thread, to tell them of (de)activation.
std::vector<HWND> TopLevelWindowsOf(DWORD threadId)
{
    std::vector<HWND> windows;
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    // Relies on each handle in topLevel having an entry in windows, since at() throws otherwise.
    // Windows without a procedure could not handle the message and are left out.
    for (uintptr_t handle : table.topLevel)
        if (table.windows.at(handle).threadId == threadId && table.windows.at(handle).procedure)
            windows.push_back(ToHwnd(handle));
    return windows;
}

} // namespace

HWND Foreground()
{
    std::lock_guard lock(Focus().mutex);
    return Focus().foreground;
}

void ChangeForeground(HWND hwnd)
{
    HWND previous = nullptr;
    {
        // The old value is read and replaced under one lock, so two callers cannot both take the
        // same window as the previous one. The lock ends with this block, before the table's lock
        // is taken.
        std::lock_guard lock(Focus().mutex);
        previous = Focus().foreground;
        // Setting the same window again neither raises it nor resets the focus.
        if (previous == hwnd)
            return;
        Focus().foreground = hwnd;
        Focus().focus = hwnd;
    }
    const DWORD oldThread = previous ? ThreadOf(previous) : 0;
    const DWORD newThread = hwnd ? ThreadOf(hwnd) : 0;
    if (hwnd) {
        std::lock_guard lock(WindowTable::Instance().mutex);
        WindowTable::Instance().BringToTop(FromHwnd(hwnd));
    }
    // Activation that merely leaves a window (hidden or destroyed) tells nobody:
    // there is no other application here to take it. Focus loss to the outside
    // comes from the input source (Input.h).
    if (oldThread == newThread || newThread == 0)
        return;
    // Going from thread 12 to thread 15, the windows of 12 get FALSE with 15, then those of 15 get
    // TRUE with 12. Without a previous window the second message carries 0.
    if (oldThread)
        for (HWND window : TopLevelWindowsOf(oldThread))
            SendNotifyMessageA(window, WM_ACTIVATEAPP, FALSE, static_cast<LPARAM>(newThread));
    if (newThread)
        for (HWND window : TopLevelWindowsOf(newThread))
            SendNotifyMessageA(window, WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(oldThread));
}

} // namespace Platform::Windowing

using namespace Platform::Windowing;

HWND GetForegroundWindow()
{
    return Foreground();
}

BOOL SetForegroundWindow(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ChangeForeground(hWnd);
    return TRUE;
}

HWND GetActiveWindow()
{
    // The foreground window counts as active just for the thread that owns it; other threads get
    // null.
    const HWND foreground = Foreground();
    return foreground && ThreadOf(foreground) == Platform::Windowing::CurrentQueue()->threadId ? foreground
                                                                                               : nullptr;
}

HWND SetFocus(HWND hWnd)
{
    std::lock_guard lock(Focus().mutex);
    const HWND previous = Focus().focus;
    // The handle is stored as given, null included, and no message is sent from here. The next
    // change of foreground overwrites it.
    Focus().focus = hWnd;
    return previous;
}

HWND GetFocus()
{
    std::lock_guard lock(Focus().mutex);
    return Focus().focus;
}

HWND GetDesktopWindow()
{
    return DesktopWindowHandle();
}
