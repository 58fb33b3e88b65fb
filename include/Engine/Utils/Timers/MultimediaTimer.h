// A source timer on the multimedia clock (milliseconds).
#pragma once

#include "Engine/Utils/Timers/Timer.h"
#include "Platform/Types.h"

class CMultimediaTimer : public CTimer {
public:
    CMultimediaTimer();

    // Brings the time up to date at the old speed, then runs on at the new one.
    void SetSpeed(float speed) override;
    double GetTime() override;
    void SetTime(float time) override;

    // The clock in milliseconds: the multimedia clock, read with the system timer
    // resolution raised to period for the moment of the read; in debug-timer mode
    // the frame timer's time x 1000.
    static DWORD Now(UINT period);

    // Read and rebased directly by the frame limiter.
    DWORD m_dwStart;
    UINT m_uPeriod;
    float m_fOffset = 0.0f;
    float m_fSpeed = 1.0f;
};
