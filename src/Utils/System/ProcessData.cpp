#include "Engine/Utils/System/ProcessData.h"

#include "Engine/Utils/Timers/GlobalTimer.h"

CLocalTimer& GetProcessLocalTimer()
{
    static CLocalTimer timer(1.0f, 0.0, GetGlobalTimer());
    return timer;
}

namespace {

// Made during static initialisation, before the program's entry runs.
[[maybe_unused]] const CLocalTimer& g_ProcessLocalTimer = GetProcessLocalTimer();

} // namespace
