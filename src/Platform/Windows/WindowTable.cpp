/*
 * Holds this process's windows by handle, with their parent/child links and the stacking order of
 * the top-level ones. NextHandle makes a handle and records it as local for good; Insert files a
 * window under it and links it into a list of siblings; Remove undoes both for a whole subtree.
 * The table's methods do not lock the table, so callers hold WindowTable::mutex around them and
 * for as long as they use a returned pointer or reference. The set of local handles has a mutex of
 * its own.
 */
#include "Platform/Windows/WindowTable.h"

#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/Window.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <unordered_set>

namespace Platform::Windowing {

namespace {

constexpr uintptr_t kDesktopHandle = 0x10010;
// Handles are multiples of 16 above the desktop's and fit in a positive 32-bit
// number, as window numbers on command lines are read.
constexpr unsigned kHandleShift = 4;
constexpr uint64_t kFirstNumber = (kDesktopHandle >> kHandleShift) + 1;
constexpr uint64_t kNumberLimit = uint64_t{1} << (31 - kHandleShift);

// Every handle this process made, destroyed ones too: handles are never reused.
struct LocalHandles {
    std::mutex mutex;
    std::unordered_set<uintptr_t> handles;
    uint64_t counter = 0; // without a session folder
};

LocalHandles& TheLocalHandles()
{
    static LocalHandles* handles = new LocalHandles;
    return *handles;
}

} // namespace

DWORD ProcessOfWindow(HWND hWnd)
{
    // A destroyed window's handle is still in the local set, so it keeps naming this process and
    // skips the session lookup.
    if (IsLocalWindowHandle(hWnd))
        return static_cast<DWORD>(getpid());
    const std::optional<SessionWindow> foreign = FindSessionWindow(hWnd);
    return foreign ? foreign->processId : 0;
}

bool IsLocalWindowHandle(HWND hWnd)
{
    LocalHandles& local = TheLocalHandles();
    std::lock_guard lock(local.mutex);
    return local.handles.count(FromHwnd(hWnd)) != 0;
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
    LocalHandles& local = TheLocalHandles();
    uint64_t number = NextSessionWindowNumber();
    std::lock_guard lock(local.mutex);
    if (number == 0)
        number = ++local.counter;
    // The remainder keeps the sum below kNumberLimit: number 1 gives (0x1002 + 1) << 4 = 0x10030,
    // and the largest possible handle is 0x7FFFFFF0.
    const auto handle =
        static_cast<uintptr_t>((kFirstNumber + number % (kNumberLimit - kFirstNumber)) << kHandleShift);
    local.handles.insert(handle);
    return handle;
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
    if (!window.parent)
        return topLevel;
    if (WindowObject* parent = Find(window.parent))
        return parent->children;
    return foreignChildren[window.parent];
}

void WindowTable::Insert(uintptr_t handle, WindowObject window)
{
    const uintptr_t parent = window.parent;
    // The window has to be in the map before BringToTop runs, which looks it up by handle and does
    // nothing without it.
    const auto inserted = windows.emplace(handle, std::move(window)).first;
    if (parent) {
        Siblings(inserted->second).push_back(handle);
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
    // A window that is not topmost goes in front of the first other one that is not: with T
    // topmost, raising B in {T, A, B} gives {T, B, A}.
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
    // Breadth first: the vector is its own queue and grows during the loop, hence an index and not
    // an iterator.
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
    // A copy, because each Remove(child) erases the child from the original list. This window
    // leaves the map last so that Siblings can still find that list.
    const std::vector<uintptr_t> children = found->second.children;
    for (uintptr_t child : children)
        Remove(child);
    std::vector<uintptr_t>& siblings = Siblings(found->second);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    // Siblings makes a list for a parent in another process on demand, so the empty list goes with
    // its last child. For other parents there is no such entry and nothing happens.
    if (siblings.empty())
        foreignChildren.erase(found->second.parent);
    windows.erase(handle);
}

int CopyToCallerBuffer(const std::string& text, LPSTR buffer, int size)
{
    if (buffer == nullptr || size < 1)
        return 0;
    // With size 4, the text Hello is copied as Hel and a zero, and 3 is returned. The check above
    // keeps size - 1 from going negative before the cast.
    const size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

} // namespace Platform::Windowing
