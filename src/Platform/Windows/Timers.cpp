/*
 * Keeps timers as entries in message queues and turns them into WM_TIMER messages only when a
 * queue is asked for one. SetTimer and KillTimer find the queue through TimerQueue, then edit its
 * timer list under the queue's mutex. TakeDueTimer scans the same list under the same mutex, so no
 * thread or callback runs here to fire a timer: one whose queue is not read simply waits.
 */
#include "Platform/Windows/Messages.h"

#include "Platform/Win32/Time.h"
#include "Platform/Windows/MessageRetrieval.h"
#include "Platform/Windows/WindowTable.h"

#include <algorithm>

using namespace Platform::Windowing;

namespace {

// Thread timers get ids from here; window timers keep the caller's.
constexpr UINT_PTR kFirstThreadTimerId = 0x7FF0;

std::shared_ptr<MessageQueue> TimerQueue(HWND hWnd)
{
    // A window's timers live in the queue of the window's own thread, whichever thread calls. The
    // shared pointer keeps the queue alive after the table lock is released, so callers lock the
    // queue without holding the table.
    if (!hWnd)
        return CurrentQueue();
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    return window ? window->queue : nullptr;
}

UINT ClampInterval(UINT interval)
{
    return std::clamp(interval, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

} // namespace

namespace Platform::Windowing {

bool TakeDueTimer(MessageQueue& queue, const MessageFilter& filter, bool remove, MSG& message)
{
    if (!filter.TakesMessage(WM_TIMER))
        return false;
    const DWORD now = GetTickCount();
    std::lock_guard lock(queue.mutex);
    for (TimerEntry& timer : queue.timers) {
        // The unsigned difference survives the tick count wrapping: since 0xFFFFFFF0 and now 0x10
        // give 32 ms elapsed. The first due entry in list order wins, not the most overdue.
        if (static_cast<DWORD>(now - timer.since) < timer.interval || !filter.TakesWindow(timer.hwnd))
            continue;
        message = MakeMessage(timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure));
        // However late the timer is, it fires once and starts a new interval.
        if (remove)
            timer.since = now;
        return true;
    }
    return false;
}

} // namespace Platform::Windowing

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    const auto queue = TimerQueue(hWnd);
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const DWORD now = GetTickCount();
    std::lock_guard lock(queue->mutex);
    if (hWnd) {
        for (TimerEntry& timer : queue->timers) {
            if (timer.hwnd == hWnd && timer.id == nIDEvent) {
                // Setting a timer again restarts its interval from now.
                timer = TimerEntry{hWnd, nIDEvent, ClampInterval(uElapse), lpTimerFunc, now};
                return nIDEvent;
            }
        }
        queue->timers.push_back(TimerEntry{hWnd, nIDEvent, ClampInterval(uElapse), lpTimerFunc, now});
        // Id 0 is stored as 0, but the answer is 1 because 0 would mean failure.
        return nIDEvent != 0 ? nIDEvent : 1;
    }
    // A thread timer named by an id it was given before is replaced.
    for (TimerEntry& timer : queue->timers) {
        if (!timer.hwnd && timer.id == nIDEvent) {
            timer = TimerEntry{nullptr, nIDEvent, ClampInterval(uElapse), lpTimerFunc, now};
            return nIDEvent;
        }
    }
    // The counter belongs to the queue and moves under its lock; at 2 it gives 0x7FF2. The id the
    // caller passed is dropped.
    const UINT_PTR id = kFirstThreadTimerId + queue->nextThreadTimerId++;
    queue->timers.push_back(TimerEntry{nullptr, id, ClampInterval(uElapse), lpTimerFunc, now});
    return id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    const auto queue = TimerQueue(hWnd);
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(queue->mutex);
    const auto before = queue->timers.size();
    queue->timers.erase(
        std::remove_if(queue->timers.begin(), queue->timers.end(),
                       [&](const TimerEntry& timer) { return timer.hwnd == hWnd && timer.id == uIDEvent; }),
        queue->timers.end());
    // A WM_TIMER already posted for it stays; none is made any more.
    return queue->timers.size() != before ? TRUE : FALSE;
}
