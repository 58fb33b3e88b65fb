#include "Platform/Windows/WindowTable.h"

#include "Platform/Windows/Window.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace Platform::Windowing {

namespace {

constexpr unsigned kProcessShift = 32;
constexpr uintptr_t kDesktopHandle = 0x10010;

} // namespace

DWORD ProcessOfWindow(HWND hWnd)
{
    return static_cast<DWORD>(FromHwnd(hWnd) >> kProcessShift);
}

bool IsLocalWindowHandle(HWND hWnd)
{
    return ProcessOfWindow(hWnd) == static_cast<DWORD>(getpid());
}

HWND DesktopWindowHandle()
{
    return ToHwnd(kDesktopHandle);
}

WindowTable& WindowTable::Instance()
{
    // Never destroyed: windows may be destroyed from static destructors.
    static WindowTable* table = new WindowTable;
    return *table;
}

uintptr_t WindowTable::NextHandle()
{
    ++m_counter;
    return (static_cast<uintptr_t>(getpid()) << kProcessShift) | static_cast<uintptr_t>(m_counter << 4);
}

WindowObject* WindowTable::Find(uintptr_t handle)
{
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : &found->second;
}

WindowObject* WindowTable::Find(HWND hWnd)
{
    return Find(FromHwnd(hWnd));
}

std::vector<uintptr_t>& WindowTable::Siblings(const WindowObject& window)
{
    return window.parent ? windows.at(window.parent).children : topLevel;
}

void WindowTable::Insert(uintptr_t handle, WindowObject window)
{
    const uintptr_t parent = window.parent;
    windows.emplace(handle, std::move(window));
    if (parent) {
        windows.at(parent).children.push_back(handle);
        return;
    }
    topLevel.insert(topLevel.begin(), handle);
    BringToTop(handle);
}

void WindowTable::BringToTop(uintptr_t handle)
{
    const WindowObject* window = Find(handle);
    if (!window || window->parent)
        return;
    topLevel.erase(std::remove(topLevel.begin(), topLevel.end(), handle), topLevel.end());
    const bool topmost = (window->exStyle & WS_EX_TOPMOST) != 0;
    auto at = topLevel.begin();
    if (!topmost)
        at = std::find_if(topLevel.begin(), topLevel.end(), [this](uintptr_t other) {
            const WindowObject* otherWindow = Find(other);
            return !otherWindow || (otherWindow->exStyle & WS_EX_TOPMOST) == 0;
        });
    topLevel.insert(at, handle);
}

std::vector<uintptr_t> WindowTable::Subtree(uintptr_t handle)
{
    std::vector<uintptr_t> order;
    if (!Find(handle))
        return order;
    order.push_back(handle);
    for (size_t next = 0; next < order.size(); ++next)
        for (uintptr_t child : windows.at(order[next]).children)
            order.push_back(child);
    return order;
}

void WindowTable::Remove(uintptr_t handle)
{
    auto found = windows.find(handle);
    if (found == windows.end())
        return;
    const std::vector<uintptr_t> children = found->second.children;
    for (uintptr_t child : children)
        Remove(child);
    std::vector<uintptr_t>& siblings = Siblings(found->second);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    windows.erase(handle);
}

int CopyToCallerBuffer(const std::string& text, LPSTR buffer, int size)
{
    if (buffer == nullptr || size < 1)
        return 0;
    const size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

} // namespace Platform::Windowing
