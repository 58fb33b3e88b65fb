/*
 * Routes posted, sent and notifying messages by where the target window lives: in the calling
 * thread, in another thread of this process, or in another process. A local target's MessageQueue
 * is found through the window table; the calling thread's own windows have sent messages run at
 * once by CallProcedure, the rest are queued. Messages for other processes become a WireMessage,
 * and those arriving from them come back through TakeSessionMessages into the same queues. A
 * broadcast covers the local top-level windows first and then goes to the other processes.
 * DispatchMessageA is the far end, handing a retrieved message to its procedure.
 */
#include "Platform/Windows/Messages.h"

#include "Platform/Kernel/Threads.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/MessageQueue.h"
#include "Platform/Windows/MessageRetrieval.h"
#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowTable.h"

#include <chrono>

using namespace Platform::Windowing;

namespace {

// The queue of a window of this process; null for an unknown window.
std::shared_ptr<MessageQueue> QueueOfWindow(HWND hWnd)
{
    // The table is locked only for the lookup; the returned shared pointer keeps the queue alive
    // after that, even if the window goes.
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    // A window under destruction counts as unknown already, so nothing new is queued for it.
    if (!window || window->destroying)
        return nullptr;
    return window->queue;
}

// Copies the handles under the lock, so that callers can post or run procedures without holding
// it; QueueOfWindow takes the same lock for each handle. Every handle in topLevel must have an
// entry in windows, or at() throws.
std::vector<HWND> LocalTopLevelWindows()
{
    std::vector<HWND> windows;
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    for (uintptr_t handle : table.topLevel)
        if (table.windows.at(handle).queue)
            windows.push_back(ToHwnd(handle));
    return windows;
}

// The sent flag tells the receiving process whether to use Send or Post.
WireMessage ToWire(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, bool sent)
{
    return WireMessage{FromHwnd(hWnd), Msg, sent ? 1u : 0u, static_cast<uint64_t>(wParam),
                       static_cast<int64_t>(lParam)};
}

// A window that vanished since the broadcast listed it is skipped without an error, and the
// broadcast goes on.
void PostLocal(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (const auto queue = QueueOfWindow(hWnd))
        queue->Post(MakeMessage(hWnd, Msg, wParam, lParam));
}

void NotifyLocal(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // The null reply in the queued message means that nobody waits for the result.
    const auto queue = QueueOfWindow(hWnd);
    if (!queue)
        return;
    if (queue == CurrentQueue())
        CallProcedure(hWnd, Msg, wParam, lParam);
    else
        queue->Send(SentMessage{hWnd, Msg, wParam, lParam, nullptr});
}

// A message from another process reaches the windows it names here.
void DeliverFromSession(const WireMessage& message)
{
    // A broadcast is expanded here, in the receiver, because a sender lists only its own windows.
    const HWND target = ToHwnd(static_cast<uintptr_t>(message.hwnd));
    const std::vector<HWND> windows =
        target == HWND_BROADCAST ? LocalTopLevelWindows() : std::vector<HWND>{target};
    for (HWND hwnd : windows) {
        const auto queue = QueueOfWindow(hwnd);
        if (!queue)
            continue;
        const auto wParam = static_cast<WPARAM>(message.wParam);
        const auto lParam = static_cast<LPARAM>(message.lParam);
        if (message.sent)
            queue->Send(SentMessage{hwnd, message.message, wParam, lParam, nullptr});
        else
            queue->Post(MakeMessage(hwnd, message.message, wParam, lParam));
    }
}

// Waits for another thread to answer a sent message, handling what is sent to
// this thread meanwhile. False when the time ran out.
bool AwaitReply(SendReply& reply, std::chrono::steady_clock::time_point deadline)
{
    // The wait is cut into 1 ms slices so that two threads sending to each other both get on: each
    // handles the other's message between slices. The inner scope releases the reply's lock before
    // any procedure runs. The deadline is tested last, so even a timeout of 0 gets one slice and
    // one round of handling.
    const auto own = CurrentQueue();
    for (;;) {
        {
            std::unique_lock lock(reply.mutex);
            if (reply.done.wait_for(lock, std::chrono::milliseconds(1), [&] { return reply.answered; }))
                return true;
        }
        HandleSentMessages(*own);
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

// Sends to one window; false when it does not exist or timed out.
bool SendToWindow(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, std::chrono::milliseconds timeout,
                  LRESULT& result)
{
    // Every path without an answer leaves 0 for the caller.
    result = 0;
    // For another process, true means only that the message was handed over; no answer comes back.
    if (!IsLocalWindowHandle(hWnd))
        return SendToProcess(ProcessOfWindow(hWnd), ToWire(hWnd, Msg, wParam, lParam, true));
    const auto queue = QueueOfWindow(hWnd);
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // The timeout has no effect here, since the procedure runs inside this call.
    if (queue == CurrentQueue()) {
        result = CallProcedure(hWnd, Msg, wParam, lParam);
        return true;
    }
    // Shared with the queued message, so an answer that comes after the timeout still has a live
    // object to write to.
    auto reply = std::make_shared<SendReply>();
    queue->Send(SentMessage{hWnd, Msg, wParam, lParam, reply});
    if (!AwaitReply(*reply, std::chrono::steady_clock::now() + timeout)) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    std::lock_guard lock(reply->mutex);
    result = reply->result;
    return true;
}

// A year stands for "no limit". It is finite because it is added to the current time, where the
// largest duration would overflow.
constexpr std::chrono::milliseconds kNoTimeout = std::chrono::hours(24 * 365);

} // namespace

namespace Platform::Windowing {

void TakeSessionMessages()
{
    ReceiveSessionMessages(&DeliverFromSession);
}

} // namespace Platform::Windowing

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return PostThreadMessageA(GetCurrentThreadId(), Msg, wParam, lParam);
    if (hWnd == HWND_BROADCAST) {
        for (HWND window : LocalTopLevelWindows())
            PostLocal(window, Msg, wParam, lParam);
        SendToOtherProcesses(ToWire(hWnd, Msg, wParam, lParam, false));
        return TRUE;
    }
    // The handle itself tells the process, so the window table is not asked about it.
    if (!IsLocalWindowHandle(hWnd)) {
        if (SendToProcess(ProcessOfWindow(hWnd), ToWire(hWnd, Msg, wParam, lParam, false)))
            return TRUE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const auto queue = QueueOfWindow(hWnd);
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    queue->Post(MakeMessage(hWnd, Msg, wParam, lParam));
    return TRUE;
}

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const auto queue = idThread == GetCurrentThreadId() ? CurrentQueue() : QueueOfThread(idThread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    queue->Post(MakeMessage(nullptr, Msg, wParam, lParam));
    return TRUE;
}

// A broadcast sends to one local window after another, each waiting for its answer, and discards
// the results.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (hWnd == HWND_BROADCAST) {
        for (HWND window : LocalTopLevelWindows())
            SendToWindow(window, Msg, wParam, lParam, kNoTimeout, result);
        SendToOtherProcesses(ToWire(hWnd, Msg, wParam, lParam, true));
        return 0;
    }
    SendToWindow(hWnd, Msg, wParam, lParam, kNoTimeout, result);
    return result;
}

// In a broadcast the timeout applies to each window separately: with 200 ms, five windows of
// silent threads take about a second.
LRESULT SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT uTimeout,
                            PDWORD_PTR lpdwResult)
{
    LRESULT result = 0;
    bool answered = true;
    if (hWnd == HWND_BROADCAST) {
        for (HWND window : LocalTopLevelWindows())
            SendToWindow(window, Msg, wParam, lParam, std::chrono::milliseconds(uTimeout), result);
        SendToOtherProcesses(ToWire(hWnd, Msg, wParam, lParam, true));
        result = 0;
    } else {
        answered = SendToWindow(hWnd, Msg, wParam, lParam, std::chrono::milliseconds(uTimeout), result);
    }
    if (lpdwResult)
        *lpdwResult = static_cast<DWORD_PTR>(result);
    return answered ? TRUE : FALSE;
}

BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        for (HWND window : LocalTopLevelWindows())
            NotifyLocal(window, Msg, wParam, lParam);
        SendToOtherProcesses(ToWire(hWnd, Msg, wParam, lParam, true));
        return TRUE;
    }
    if (!IsLocalWindowHandle(hWnd)) {
        if (SendToProcess(ProcessOfWindow(hWnd), ToWire(hWnd, Msg, wParam, lParam, true)))
            return TRUE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Checked here because NotifyLocal drops a message for an unknown window without reporting it.
    if (!QueueOfWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    NotifyLocal(hWnd, Msg, wParam, lParam);
    return TRUE;
}

// Quitting is a flag on the queue and not a queued message, which lets retrieval hold it back
// until the posted messages are gone. A second call before then replaces the exit code.
void PostQuitMessage(int nExitCode)
{
    const auto queue = CurrentQueue();
    {
        std::lock_guard lock(queue->mutex);
        queue->quitPosted = true;
        queue->quitCode = nExitCode;
    }
    queue->changed.notify_all();
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    // Comes before the window checks because a timer set without a window has a null hwnd and must
    // still reach its procedure.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        const auto procedure = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        procedure(lpMsg->hwnd, WM_TIMER, static_cast<UINT_PTR>(lpMsg->wParam), GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    // The window may have been destroyed between retrieval and dispatch.
    if (!IsWindow(lpMsg->hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
