// The steps of taking a message from a thread's queue, shared by the message
// calls and the timers.
#pragma once

#include "Platform/Windows/MessageQueue.h"

namespace Platform::Windowing {

// What PeekMessageA looks for.
struct MessageFilter {
    HWND hwnd;
    UINT first;
    UINT last;

    bool TakesMessage(UINT message) const;
    // Whether a message for `target` passes the window filter.
    bool TakesWindow(HWND target) const;
};

// Moves the messages other processes sent into this process's queues.
void TakeSessionMessages();
// A WM_TIMER of a due timer of the queue; removing it restarts the timer's interval.
bool TakeDueTimer(MessageQueue& queue, const MessageFilter& filter, bool remove, MSG& message);

} // namespace Platform::Windowing
