/*
 * Reads the fog parameters out of the tuning tree into one record; only the density's name and
 * default come from the caller, so renderers can share colour, mode and range but differ in
 * density.
 */
#include "App/FogTuning.h"

#include "Engine/Utils/System/ColorChannels.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

namespace FogTuning {

DWORD ModeOf(float value)
{
    // Truncates: 3.7 becomes 3. Anything below 1 ends as 0, which is D3DFOG_NONE.
    return value > 0.0f ? static_cast<DWORD>(value) : D3DFOG_NONE;
}

TFogRecord ReadFogRecord(TuningControl& tuning, const std::string& densityName, float defaultDensity)
{
    TFogRecord fog;
    fog.color = OpaqueColor(*tuning.GetValue("Fog.Color.r", 0.0f), *tuning.GetValue("Fog.Color.g", 0.0f),
                            *tuning.GetValue("Fog.Color.b", 0.0f));
    fog.mode = static_cast<int32_t>(ModeOf(*tuning.GetValue("Fog.Mode", kDefaultMode)));
    fog.density = *tuning.GetValue(densityName, defaultDensity);
    fog.linearStart = *tuning.GetValue("Fog.LinearStart", kDefaultLinearStart);
    fog.linearEnd = *tuning.GetValue("Fog.LinearEnd", kDefaultLinearEnd);
    return fog;
}

} // namespace FogTuning
