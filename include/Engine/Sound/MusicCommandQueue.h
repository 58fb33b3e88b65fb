// The music player's pending commands. An urgent entry drops every ordinary entry
// queued before it and raises the interrupt flag, so a new start abandons what the
// player was waiting for.
#pragma once

#include <deque>

class MusicCommandQueue {
public:
    struct Entry {
        int command = 0;
        int urgent = 0;
    };

    void Push(int command, int urgent = 0);
    // 0 from an empty queue.
    int Pop();
    bool IsEmpty() const { return m_entries.empty(); }
    bool IsInterrupted() const { return m_interrupt; }
    const std::deque<Entry>& GetEntries() const { return m_entries; }

private:
    std::deque<Entry> m_entries;
    bool m_interrupt = false;
};
