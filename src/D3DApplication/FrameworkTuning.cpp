#include "Engine/D3DApplication/FrameworkTuning.h"

#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <cmath>
#include <limits>

namespace {

constexpr const char* kConsoleX = "Debug.Console.x";
constexpr const char* kConsoleY = "Debug.Console.y";
constexpr const char* kConsoleLineHeight = "Debug.Console.LineHeight";
constexpr const char* kVectorsLength = "Debug.VectorsLength";
constexpr const char* kTimerSpeed = "Debug.TimerSpeed";
constexpr const char* kMultipassDepthBias = "MultipassDepthBias";

} // namespace

int32_t TruncateTuningValue(float value)
{
    // Converting a float outside the target's range is undefined, so the ends are
    // checked first.
    if (std::isnan(value))
        return 0;
    constexpr double kLowest = std::numeric_limits<int32_t>::lowest();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated <= kLowest)
        return std::numeric_limits<int32_t>::lowest();
    if (truncated >= kHighest)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(truncated);
}

Tuning::Handler3 MakeDebugConsoleHandler(CDebugInfo& debugInfo)
{
    return [debugInfo = &debugInfo](float x, float y, float lineHeight) {
        debugInfo->SetConsole(TruncateTuningValue(x), TruncateTuningValue(y),
                              TruncateTuningValue(lineHeight));
    };
}

Tuning::Handler1 MakeTimerSpeedHandler(CTimer& frameTimer, const bool& debugControls)
{
    return [frameTimer = &frameTimer, debugControls = &debugControls](float speed) {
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
