/*
 * Ties named tuning values to the debug console's place, the debug vectors' length, the frame
 * timer's speed and the multipass depth bias. BindDebugTuningHandlers registers them all on one
 * TuningControl. The console and timer handlers keep pointers to the objects passed in, so those
 * objects, and the debugControls flag itself, must live as long as the handlers can be called.
 */
#include "Engine/D3DApplication/FrameworkTuning.h"

#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

namespace {

constexpr const char* kConsoleX = "Debug.Console.x";
constexpr const char* kConsoleY = "Debug.Console.y";
constexpr const char* kConsoleLineHeight = "Debug.Console.LineHeight";
constexpr const char* kVectorsLength = "Debug.VectorsLength";
constexpr const char* kTimerSpeed = "Debug.TimerSpeed";
constexpr const char* kMultipassDepthBias = "MultipassDepthBias";

} // namespace

Tuning::Handler3 MakeDebugConsoleHandler(CDebugInfo& debugInfo)
{
    return [debugInfo = &debugInfo](float x, float y, float lineHeight) {
        debugInfo->SetConsole(SaturatingCast<int32_t>(x), SaturatingCast<int32_t>(y),
                              SaturatingCast<int32_t>(lineHeight));
    };
}

Tuning::Handler1 MakeTimerSpeedHandler(CTimer& frameTimer, const bool& debugControls)
{
    return [frameTimer = &frameTimer, debugControls = &debugControls](float speed) {
        // The flag is read through its pointer at each call, so switching it works without binding
        // again. A speed that arrives while it is off is dropped, not kept for later.
        if (*debugControls)
            frameTimer->SetSpeed(speed);
    };
}

void BindDebugTuningHandlers(TuningControl& tuning, CDebugInfo& debugInfo, CTimer& frameTimer,
                             const bool& debugControls)
{
    tuning.AddHandler3(kConsoleX, kConsoleY, kConsoleLineHeight, MakeDebugConsoleHandler(debugInfo));
    tuning.AddHandler(kVectorsLength, &Mesh::SetDebugVectorsLength);
    tuning.AddHandler(kTimerSpeed, MakeTimerSpeedHandler(frameTimer, debugControls));
    tuning.GetValue(kMultipassDepthBias, kDefaultMultipassDepthBias);
    tuning.AddHandler(kMultipassDepthBias, &SetMultipassDepthBias);
}
