// The process's table of windows, shared by the window, text and message calls.
// Window procedures are never called while the table is locked: callers copy
// what they need, unlock, and then call.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"
#include "Platform/Windows/WindowClass.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Windowing {

class MessageQueue;

struct WindowObject {
    std::string text;
    uintptr_t parent = 0;
    std::vector<uintptr_t> children; // creation order
    std::string className;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{}; // screen coordinates for a top-level window, the parent's client area's for a child
    bool needsPaint = false;
    bool destroying = false;
    DWORD threadId = 0;
    std::shared_ptr<MessageQueue> queue; // of the creating thread; null for text-only windows
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    DWORD layeredKey = 0;
    BYTE layeredAlpha = 255;
    DWORD layeredFlags = 0;
};

// Handles are unique in the session and never reused; another process's window
// names its process through its record (SessionWindows.h): 0 once it is gone.
DWORD ProcessOfWindow(HWND hWnd);
bool IsLocalWindowHandle(HWND hWnd);
// The desktop window of GetDesktopWindow; in no table.
HWND DesktopWindowHandle();
// Copies at most size - 1 bytes of the text and a terminating zero, as the calls that
// hand out a window's texts do; the count copied, 0 without a buffer.
int CopyToCallerBuffer(const std::string& text, LPSTR buffer, int size);

class WindowTable {
public:
    static WindowTable& Instance();

    std::mutex mutex;
    std::map<uintptr_t, WindowObject> windows;
    std::vector<uintptr_t> topLevel; // first is the top of the order
    // Children of windows of other processes, by that parent (creation order).
    std::map<uintptr_t, std::vector<uintptr_t>> foreignChildren;

    uintptr_t NextHandle();
    WindowObject* Find(HWND hWnd);
    WindowObject* Find(uintptr_t handle);
    // The list the window is in: its parent's children, the children of its
    // parent in another process here, or the top-level windows.
    std::vector<uintptr_t>& Siblings(const WindowObject& window);
    // Adds a window: a child at the end of its parent's children, a top-level
    // window at the top of the order (below the topmost ones unless it is one).
    void Insert(uintptr_t handle, WindowObject window);
    // Places a top-level window at the top of its band (topmost or not).
    void BringToTop(uintptr_t handle);
    // The window and its descendants, parents before their children.
    std::vector<uintptr_t> Subtree(uintptr_t handle);
    // Removes the window and its descendants without any message.
    void Remove(uintptr_t handle);
};

inline HWND ToHwnd(uintptr_t handle)
{
    return reinterpret_cast<HWND>(handle);
}
inline uintptr_t FromHwnd(HWND hWnd)
{
    return reinterpret_cast<uintptr_t>(hWnd);
}

} // namespace Platform::Windowing
