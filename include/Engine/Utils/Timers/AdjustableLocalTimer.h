// A local timer whose speed change also applies to the span since the last read, and
// whose time can be shifted.
#pragma once

#include "Engine/Utils/Timers/Timer.h"

class CAdjustableLocalTimer : public CTimer {
public:
    explicit CAdjustableLocalTimer(CTimer* parent);

    // Only sets the speed: the span since the last read counts at the new speed.
    void SetSpeed(float speed) override { m_fSpeed = speed; }
    float GetSpeed() override { return m_fSpeed; }
    double GetTime() override;
    void SetTime(float time) override;
    double GetFrameTime() override { return m_pParent->GetFrameTime() * m_fSpeed; }

    void Shift(float seconds) { m_Time += seconds; }

private:
    float m_fSpeed = 1.0f;
    double m_Time = 0.0;
    double m_LastParentTime;
    CTimer* m_pParent;
};
