/*
 * Runs a clock off a parent timer with its own speed and start value, advancing it whenever it is
 * read.
 */
#include "Engine/Utils/Timers/LocalTimer.h"

CLocalTimer::CLocalTimer(float speed, double startTime, CTimer* parent)
    : m_fSpeed(speed), m_Time(startTime), m_LastParentTime(parent->GetTime()), m_pParent(parent)
{
}

double CLocalTimer::GetTime()
{
    const double parentTime = m_pParent->GetTime();
    m_Time += (parentTime - m_LastParentTime) * m_fSpeed;
    m_LastParentTime = parentTime;
    return m_Time;
}

void CLocalTimer::SetTime(float time)
{
    m_Time = time;
    m_LastParentTime = m_pParent->GetTime();
}

void CLocalTimer::SetSpeed(float speed)
{
    // Books the time elapsed so far at the old speed. Two parent seconds at speed 1, then one at
    // speed 3, add 5, not 9.
    GetTime();
    m_fSpeed = speed;
}
