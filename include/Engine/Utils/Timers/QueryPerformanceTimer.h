// A source timer on the performance counter. It has no speed.
#pragma once

#include "Engine/Utils/Timers/Timer.h"
#include "Platform/Types.h"

class CQueryPerformanceTimer : public CTimer {
public:
    CQueryPerformanceTimer();

    double GetTime() override;
    void SetTime(float time) override;

    // Counts per second; 1000 in debug-timer mode, 0 when there is no counter.
    static LONGLONG Frequency();
    // The counter; the frame timer's time x 1000 in debug-timer mode.
    static LONGLONG Now();

private:
    LONGLONG m_Start;
    LONGLONG m_Frequency;
    double m_Tick;
    float m_fOffset = 0.0f;
};
