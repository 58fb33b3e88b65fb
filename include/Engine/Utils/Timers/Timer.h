// Timers in seconds. The frame timer (GetGlobalTimer) advances once a frame; local
// timers run on it with their own speed and offset.
#pragma once

// An operation a timer does not override keeps the base behaviour below. Timers are
// owned by value inside their users and never deleted through this base.
class CTimer {
public:
    virtual void SetSpeed(float /*speed*/) {}
    virtual float GetSpeed() { return 0.0f; }
    // Advances a frame timer by one frame.
    virtual void Update() {}
    virtual double GetTime() = 0;
    virtual void SetTime(float /*time*/) {}
    // Length of the last frame.
    virtual double GetFrameTime() { return 0.0; }
    virtual double GetAverageFrameTime() { return 0.0; }
    virtual void SetFrameTime(float /*frameTime*/) {}
    virtual void Pause() {}
    virtual void Resume() {}

protected:
    CTimer() = default;
    CTimer(const CTimer&) = default;
    CTimer& operator=(const CTimer&) = default;
    ~CTimer() = default;
};
