// The frame timer of debug-timer mode: every frame lasts exactly the step, so a
// capture run renders the same frames on any machine.
#pragma once

#include "Engine/Utils/Timers/Timer.h"

class CGlobalDebugTimer : public CTimer {
public:
    // The step at creation: 0.01 s as a float.
    static constexpr float kDefaultStep = 0.01f;

    // The speed of this timer is its step.
    void SetSpeed(float step) override { m_Step = step; }
    void Update() override { m_Time += m_Step; }
    double GetTime() override { return m_Time; }
    void SetTime(float time) override { m_Time = time; }
    double GetFrameTime() override { return m_Step; }

private:
    double m_Step = kDefaultStep;
    double m_Time = 0.0;
};
