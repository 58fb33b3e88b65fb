/*
 * Keeps a stopwatch in seconds that can pause and go on, shared through one instance. While it
 * runs, the reading is the present time less a start mark; while it is stopped, the reading is a
 * stored number.
 */
#include "Engine/D3DApplication/ApplicationClock.h"

#include "Platform/Win32/Time.h"

CApplicationClock& CApplicationClock::GetInstance()
{
    static CApplicationClock clock;
    return clock;
}

// The performance counter in seconds; the multimedia clock where there is none.
double CApplicationClock::Now()
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER counter{};
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart != 0 && QueryPerformanceCounter(&counter))
        return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
    return timeGetTime() * 0.001;
}

void CApplicationClock::Start()
{
    if (m_bRunning)
        return;
    // The mark is set back by the time already counted: stopped at 5 and started when Now() gives
    // 100, it becomes 95, so Read() goes on from 5.
    m_dStartedAt = Now() - m_dStoppedAt;
    m_bRunning = true;
}

void CApplicationClock::Stop()
{
    if (!m_bRunning)
        return;
    m_dStoppedAt = Now() - m_dStartedAt;
    m_bRunning = false;
}

double CApplicationClock::Read()
{
    return m_bRunning ? Now() - m_dStartedAt : m_dStoppedAt;
}

void CApplicationClock::Reset()
{
    *this = CApplicationClock();
}
