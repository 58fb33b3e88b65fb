/*
 * Measures elapsed seconds with the Windows millisecond clock, or with the global timer in debug
 * mode. The time since m_dwStart is scaled by m_fSpeed and added to m_fOffset, so setting the time
 * restarts the count with a new offset.
 */
#include "Engine/Utils/Timers/MultimediaTimer.h"

#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/Time.h"

namespace {

UINT SmallestPeriod()
{
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR)
        return 1;
    return caps.wPeriodMin;
}

} // namespace

CMultimediaTimer::CMultimediaTimer() : m_uPeriod(SmallestPeriod())
{
    m_dwStart = Now(m_uPeriod);
}

DWORD CMultimediaTimer::Now(UINT period)
{
    if (IsDebugTimerMode() == kTimerModeDebug)
        return static_cast<DWORD>(static_cast<LONGLONG>(GetGlobalTimer()->GetTime() * 1000.0));
    // The finer resolution is asked for only around the read.
    timeBeginPeriod(period);
    const DWORD now = timeGetTime();
    timeEndPeriod(period);
    return now;
}

double CMultimediaTimer::GetTime()
{
    // The unsigned difference survives a wrap of the clock: start 0xFFFFFFF0 and now 0x10 give 32
    // ms.
    const auto elapsed = static_cast<int32_t>(Now(m_uPeriod) - m_dwStart);
    return elapsed * 0.001 * m_fSpeed + m_fOffset;
}

void CMultimediaTimer::SetTime(float time)
{
    m_dwStart = Now(m_uPeriod);
    m_fOffset = time;
}

void CMultimediaTimer::SetSpeed(float speed)
{
    // Read at the old speed first, so that the new speed applies only from here on.
    const double time = GetTime();
    m_fSpeed = speed;
    SetTime(static_cast<float>(time));
}
