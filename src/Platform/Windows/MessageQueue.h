// One thread's message queue: posted messages, messages sent from other threads,
// the quit request and the thread's timers.
#pragma once

#include "Platform/Windows/Messages.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Windowing {

// The answer to a message sent from another thread.
struct SendReply {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    LRESULT result = 0;
};

struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<SendReply> reply; // null for a notification: nobody waits
};

struct TimerEntry {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    TIMERPROC procedure;
    DWORD since; // tick of the setting or the last delivery
};

class MessageQueue {
public:
    explicit MessageQueue(DWORD threadId) : threadId(threadId) {}

    const DWORD threadId;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<MSG> posted;
    std::deque<SentMessage> sent;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<TimerEntry> timers;
    UINT_PTR nextThreadTimerId = 1;

    void Post(const MSG& message);
    void Send(SentMessage message);
    // Drops the posted messages and timers of a window that is gone.
    void ForgetWindow(HWND hWnd);
};

// The calling thread's queue, made on first use.
std::shared_ptr<MessageQueue> CurrentQueue();
// The queue of a thread that has one, else null.
std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId);

// A message as PeekMessageA hands it out: time and cursor position filled in.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the window's procedure (DefWindowProcA for a window without one) on the
// calling thread; 0 for a window that does not exist.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Handles every message other threads sent to the calling thread.
void HandleSentMessages(MessageQueue& queue);

} // namespace Platform::Windowing
