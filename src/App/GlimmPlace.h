// GlimmPlace: somewhere a winged character can be shown for a while. The manager offers
// idle characters to places and asks the busy ones every frame whether they are done;
// places only move scene objects, they draw nothing. Main thread only.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"

#include <string>

class Glimm;
class TuningControl;

class GlimmPlace {
public:
    virtual ~GlimmPlace() = default;

    // Takes the character and begins showing it; false when the place refuses.
    virtual bool Start(Glimm* glimm) = 0;
    // True once, when the showing has ended and the character is released.
    virtual bool Update() = 0;
    virtual void RegisterTuning(const std::string& prefix, TuningControl& tuning);
    // Per-frame work while a character is shown.
    virtual void FrameUpdate();
    virtual std::string GetName() = 0;
};

// Seconds since the last flight started, on the frame timer; flights keep a gap between
// their starts.
CLocalTimer& GlimmFlightTimer();
// Test hook: the flight timer follows the frame timer of the current timer mode again.
void RebindGlimmFlightTimerForTests();
// The least gap between two flight starts, in seconds; the manager's tuning writes it.
extern float WaitTimeBetweenFlyingGlimms;

// Whether the point lies outside at least one plane of the current view by more than
// `margin`.
bool IsOutsideView(const float* point, float margin);
