/*
 * Gives each thread a message queue on first use and lets other threads find it by thread id.
 * Posted messages wait in the queue for retrieval, while sent ones are run by HandleSentMessages
 * on the owning thread, which then wakes the sender through the shared reply. A queue's contents
 * are guarded by its own mutex, the list of queues by the registry's.
 */
#include "Platform/Windows/MessageQueue.h"

#include "Platform/Kernel/Threads.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/Input.h"
#include "Platform/Windows/WindowTable.h"

#include <algorithm>
#include <map>

namespace Platform::Windowing {

namespace {

struct QueueRegistry {
    std::mutex mutex;
    // Weak pointers, so being listed doesn't keep a queue alive.
    std::map<DWORD, std::weak_ptr<MessageQueue>> queues;
};

QueueRegistry& Registry()
{
    // Never deleted, so a thread that ends during process exit can still remove its queue here.
    static QueueRegistry* registry = new QueueRegistry;
    return *registry;
}

// Keeps the thread's queue alive while the thread runs; windows keep it longer.
struct ThreadQueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~ThreadQueueHolder()
    {
        if (!queue)
            return;
        QueueRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        // From here on QueueOfThread gives null for this thread, even if a window still holds the
        // queue.
        registry.queues.erase(queue->threadId);
    }
};

} // namespace

void MessageQueue::Post(const MSG& message)
{
    {
        std::lock_guard lock(mutex);
        posted.push_back(message);
    }
    changed.notify_all();
}

void MessageQueue::Send(SentMessage message)
{
    {
        std::lock_guard lock(mutex);
        sent.push_back(std::move(message));
    }
    changed.notify_all();
}

void MessageQueue::ForgetWindow(HWND hWnd)
{
    // Sent messages stay queued: CallProcedure gives 0 for a window that is gone, so their senders
    // still get a reply.
    std::lock_guard lock(mutex);
    posted.erase(
        std::remove_if(posted.begin(), posted.end(), [hWnd](const MSG& msg) { return msg.hwnd == hWnd; }),
        posted.end());
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [hWnd](const TimerEntry& timer) { return timer.hwnd == hWnd; }),
                 timers.end());
}

std::shared_ptr<MessageQueue> CurrentQueue()
{
    // One holder per thread; its destructor runs at thread exit and takes the queue off the
    // registry.
    thread_local ThreadQueueHolder holder;
    if (!holder.queue) {
        holder.queue = std::make_shared<MessageQueue>(GetCurrentThreadId());
        QueueRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        registry.queues[holder.queue->threadId] = holder.queue;
    }
    return holder.queue;
}

std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId)
{
    QueueRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.queues.find(threadId);
    // The lock call gives null when the queue has already died.
    return found == registry.queues.end() ? nullptr : found->second.lock();
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {}};
    GetCursorPos(&msg.pt);
    return msg;
}

LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        const WindowObject* window = table.Find(hwnd);
        if (!window)
            return 0;
        // Copied so that the table is unlocked before the procedure runs: it can take long and may
        // use windows itself.
        procedure = window->procedure;
    }
    return procedure ? procedure(hwnd, message, wParam, lParam)
                     : DefWindowProcA(hwnd, message, wParam, lParam);
}

void HandleSentMessages(MessageQueue& queue)
{
    // Takes one message at a time and calls its procedure with the queue unlocked, so the
    // procedure may post or send to this same queue. Messages that arrive meanwhile are handled
    // before the loop ends.
    for (;;) {
        SentMessage message;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.sent.empty())
                return;
            message = std::move(queue.sent.front());
            queue.sent.pop_front();
        }
        const LRESULT result = CallProcedure(message.hwnd, message.message, message.wParam, message.lParam);
        if (message.reply) {
            {
                std::lock_guard lock(message.reply->mutex);
                message.reply->result = result;
                // Set under the reply's mutex together with the result, so a waiting sender that
                // sees answered also sees the result and can't miss the wake-up.
                message.reply->answered = true;
            }
            message.reply->done.notify_all();
        }
    }
}

} // namespace Platform::Windowing
