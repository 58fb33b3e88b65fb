/*
 * Destroys the calling thread's windows whose parents in other processes are gone.
 * DestroyOrphanedChildren limits how often it looks, then takes a copy of the thread's children by
 * parent and checks each parent with the table's lock released.
 */
#include "Platform/Windows/ForeignParents.h"

#include "Platform/Kernel/Threads.h"
#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/WindowText.h"

#include <chrono>
#include <utility>
#include <vector>

namespace Platform::Windowing {

namespace {

// Reading the session's records costs a file read a parent: a message loop polling
// every millisecond looks this often.
constexpr auto kCheckInterval = std::chrono::milliseconds(20);

// This thread's children of other processes' windows, by parent.
std::vector<std::pair<HWND, std::vector<HWND>>> ThreadsForeignChildren()
{
    std::vector<std::pair<HWND, std::vector<HWND>>> found;
    const DWORD thread = GetCurrentThreadId();
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    for (const auto& [parent, children] : table.foreignChildren) {
        std::vector<HWND> own;
        // Handles no longer in the table are skipped, as are other threads' windows: a window can
        // be destroyed just by the thread that created it.
        for (uintptr_t child : children)
            if (const WindowObject* window = table.Find(child); window && window->threadId == thread)
                own.push_back(ToHwnd(child));
        if (!own.empty())
            found.emplace_back(ToHwnd(parent), std::move(own));
    }
    return found;
}

} // namespace

void DestroyOrphanedChildren()
{
    // Kept per thread, because one thread's check does nothing for the children of another.
    thread_local std::chrono::steady_clock::time_point lastCheck;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCheck < kCheckInterval)
        return;
    lastCheck = now;
    {
        // This block ends the lock before ThreadsForeignChildren takes the same mutex.
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        if (table.foreignChildren.empty())
            return;
    }
    // Walks the copy, so DestroyWindow may change the table without disturbing the loop.
    for (const auto& [parent, children] : ThreadsForeignChildren())
        if (!IsSessionWindow(parent))
            for (HWND child : children)
                DestroyWindow(child);
}

} // namespace Platform::Windowing
