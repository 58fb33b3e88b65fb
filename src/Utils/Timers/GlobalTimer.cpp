#include "Engine/Utils/Timers/GlobalTimer.h"

#include "Engine/Utils/Timers/GlobalDebugTimer.h"
#include "Engine/Utils/Timers/GlobalRealTimer.h"
#include "Engine/Utils/Timers/MultimediaTimer.h"
#include "Engine/Utils/Timers/QueryPerformanceTimer.h"

namespace {

int g_TimerMode = kTimerModeNormal;
// Kept until the process ends: local timers everywhere hold them as parents.
CTimer* g_pRealFrameTimer = nullptr;
CTimer* g_pDebugFrameTimer = nullptr;

CTimer* MakeRealFrameTimer()
{
    if (CQueryPerformanceTimer::Frequency() != 0)
        return new CGlobalRealTimer<CQueryPerformanceTimer>();
    return new CGlobalRealTimer<CMultimediaTimer>();
}

} // namespace

CTimer* GetGlobalTimer()
{
    switch (g_TimerMode) {
    case kTimerModeNormal:
        if (g_pRealFrameTimer == nullptr)
            g_pRealFrameTimer = MakeRealFrameTimer();
        return g_pRealFrameTimer;
    case kTimerModeDebug:
        if (g_pDebugFrameTimer == nullptr)
            g_pDebugFrameTimer = new CGlobalDebugTimer();
        return g_pDebugFrameTimer;
    default:
        return g_pRealFrameTimer;
    }
}

void SetDebugTimerMode()
{
    g_TimerMode = kTimerModeDebug;
}

int IsDebugTimerMode()
{
    return g_TimerMode;
}

void ResetTimerModeForTests()
{
    g_TimerMode = kTimerModeNormal;
    // Timers made in debug-timer mode keep the debug frame timer; it starts over as new.
    if (g_pDebugFrameTimer != nullptr) {
        g_pDebugFrameTimer->SetTime(0.0f);
        g_pDebugFrameTimer->SetSpeed(CGlobalDebugTimer::kDefaultStep);
    }
}
