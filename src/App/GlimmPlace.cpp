/*
 * Holds what the places share: empty defaults for the optional hooks, one flight timer, the wait
 * time and a view test.
 */
#include "App/GlimmPlace.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

namespace {

constexpr float kDefaultWaitSeconds = 15.0f;

CLocalTimer NewFlightTimer()
{
    return CLocalTimer(1.0f, 0.0, GetGlobalTimer());
}

} // namespace

float WaitTimeBetweenFlyingGlimms = kDefaultWaitSeconds;

void GlimmPlace::RegisterTuning(const std::string&, TuningControl&) {}

void GlimmPlace::FrameUpdate() {}

CLocalTimer& GlimmFlightTimer()
{
    // Built on the first call, so the global timer is not asked for during static initialisation
    // on this timer's account.
    static CLocalTimer timer = NewFlightTimer();
    return timer;
}

void RebindGlimmFlightTimerForTests()
{
    GlimmFlightTimer() = NewFlightTimer();
}

bool IsOutsideView(const float* point, float margin)
{
    // With a margin of 2, a plane value of -3 puts the point outside, while -1 does not.
    for (const FrustumPlane& plane : Camera::GetAppliedFrustumPlanes())
        if (plane[0] * point[0] + plane[1] * point[1] + plane[2] * point[2] + plane[3] < -margin)
            return true;
    return false;
}
