/*
 * Queues commands first in, first out; an urgent push drops the plain entries ahead of it, and the
 * interrupt flag tells whether an urgent entry is at the front.
 */
#include "Engine/Sound/MusicCommandQueue.h"

void MusicCommandQueue::Push(int command, int urgent)
{
    m_entries.push_back({command, urgent});
    if (urgent != 1)
        return;
    while (m_entries.front().urgent == 0)
        m_entries.pop_front();
    m_interrupt = true;
}

int MusicCommandQueue::Pop()
{
    if (m_entries.empty())
        return 0;
    const int command = m_entries.front().command;
    m_entries.pop_front();
    m_interrupt = !m_entries.empty() && m_entries.front().urgent != 0;
    return command;
}
