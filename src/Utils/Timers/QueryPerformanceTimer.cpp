/*
 * Measures elapsed seconds with the performance counter, or with the global timer in debug mode.
 * GetTime multiplies the ticks since m_Start by m_Tick; a frequency of 0 makes m_Tick 0, so the
 * time then stays at m_fOffset.
 */
#include "Engine/Utils/Timers/QueryPerformanceTimer.h"

#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/Time.h"

CQueryPerformanceTimer::CQueryPerformanceTimer()
    : m_Start(Now()), m_Frequency(Frequency()), m_Tick(m_Frequency != 0 ? 1.0 / m_Frequency : 0.0)
{
}

LONGLONG CQueryPerformanceTimer::Frequency()
{
    // Debug ticks are milliseconds, as Now() returns them, hence 1000 per second.
    if (IsDebugTimerMode() == kTimerModeDebug)
        return 1000;
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency))
        return 0;
    return frequency.QuadPart;
}

LONGLONG CQueryPerformanceTimer::Now()
{
    if (IsDebugTimerMode() == kTimerModeDebug)
        return static_cast<LONGLONG>(GetGlobalTimer()->GetTime() * 1000.0);
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

double CQueryPerformanceTimer::GetTime()
{
    return (Now() - m_Start) * m_Tick + m_fOffset;
}

void CQueryPerformanceTimer::SetTime(float time)
{
    m_Start = Now();
    m_fOffset = time;
}
