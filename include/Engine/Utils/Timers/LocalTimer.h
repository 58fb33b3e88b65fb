// A timer on a parent timer with its own speed and time. Every read advances it by
// the parent's time since the last read, so it runs correctly however seldom it is
// read.
#pragma once

#include "Engine/Utils/Timers/Timer.h"

class CLocalTimer : public CTimer {
public:
    CLocalTimer(float speed, double startTime, CTimer* parent);
    CLocalTimer(const CLocalTimer&) = default;
    CLocalTimer& operator=(const CLocalTimer&) = default;
    ~CLocalTimer() = default;

    // The time so far counts at the old speed.
    void SetSpeed(float speed) override;
    float GetSpeed() override { return m_fSpeed; }
    double GetTime() override;
    void SetTime(float time) override;
    double GetFrameTime() override { return m_pParent->GetFrameTime() * m_fSpeed; }
    double GetAverageFrameTime() override { return m_pParent->GetAverageFrameTime() * m_fSpeed; }

protected:
    float m_fSpeed;
    double m_Time;
    double m_LastParentTime;
    CTimer* m_pParent;
};
