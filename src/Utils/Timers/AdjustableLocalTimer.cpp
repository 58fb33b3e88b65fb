/*
 * Derives a time from a parent timer by adding the parent's progress, scaled by m_fSpeed, at each
 * read.
 */
#include "Engine/Utils/Timers/AdjustableLocalTimer.h"

CAdjustableLocalTimer::CAdjustableLocalTimer(CTimer* parent)
    : m_LastParentTime(parent->GetTime()), m_pParent(parent)
{
}

double CAdjustableLocalTimer::GetTime()
{
    const double parentTime = m_pParent->GetTime();
    m_Time += (parentTime - m_LastParentTime) * m_fSpeed;
    m_LastParentTime = parentTime;
    return m_Time;
}

void CAdjustableLocalTimer::SetTime(float time)
{
    m_Time = time;
    // Re-anchored so that parent time from before the call is not added later.
    m_LastParentTime = m_pParent->GetTime();
}
