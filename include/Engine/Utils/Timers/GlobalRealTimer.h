// The frame timer on a real clock: Update adds the source time since the last frame,
// times the speed. A paused timer does not advance and the pause never enters the
// time.
#pragma once

#include "Engine/Utils/Timers/Timer.h"

template <typename Source>
class CGlobalRealTimer : public CTimer {
public:
    CGlobalRealTimer() { m_Last = m_Source.GetTime(); }

    void SetSpeed(float speed) override { m_Speed = speed; }
    float GetSpeed() override { return static_cast<float>(m_Speed); }

    void Update() override
    {
        if (m_bPaused)
            return;
        const double now = m_Source.GetTime();
        ++m_FrameCount;
        m_FrameTime = (now - m_Last) * m_Speed;
        m_Last = now;
        m_Time += m_FrameTime;
    }

    double GetTime() override { return m_Time; }

    void SetTime(float time) override
    {
        m_Time = time;
        m_Base = time;
        m_FrameTime = 0.0;
        m_Last = m_Source.GetTime();
        m_FrameCount = 0;
        m_PausedAt = 0.0;
    }

    double GetFrameTime() override { return m_FrameTime; }

    // The mean length of the frames counted since SetTime. Paused spans are not in
    // the time, so they are not in the mean either.
    double GetAverageFrameTime() override
    {
        if (m_FrameCount == 0)
            return 0.0;
        return (m_Time - m_Base) / m_FrameCount;
    }

    void SetFrameTime(float frameTime) override { m_FrameTime = frameTime; }

    void Pause() override
    {
        m_bPaused = true;
        m_FrameTime = 0.0;
        m_PausedAt = m_Source.GetTime();
    }

    // The first frame after a resume counts only the time since the resume. The
    // averaging base stays where it is, so the average remains the mean of the
    // counted frames.
    void Resume() override
    {
        m_bPaused = false;
        m_Last = m_Source.GetTime();
    }

private:
    double m_Speed = 1.0;
    double m_Time = 0.0;
    double m_Last = 0.0;
    double m_FrameTime = 0.0;
    Source m_Source;
    double m_PausedAt = 0.0;
    bool m_bPaused = false;
    unsigned m_FrameCount = 0;
    double m_Base = 0.0;
};
