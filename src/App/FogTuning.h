// The scene's fog as the tuning tree holds it: the shipped values that stand in for a
// missing parameter, and the fog record of the renderers that fog in their own vertex
// shaders (the grass and the leaves).
#pragma once

#include "Nature/FogRecord.h"
#include "Platform/D3D9Types.h"

#include <string>

class TuningControl;

namespace FogTuning {

constexpr float kDefaultMode = static_cast<float>(D3DFOG_LINEAR);
constexpr float kDefaultDensity = 0.00092f;
constexpr float kDefaultLinearStart = 100.0f;
constexpr float kDefaultLinearEnd = 2000.0f;
constexpr float kDefaultGrassDensity = 0.00058f;
constexpr float kDefaultLeavesDensity = 0.001f;

// The integer part of a tuned mode; a negative value counts as no fog.
DWORD ModeOf(float value);

// "Fog.Mode", the density parameter named, "Fog.LinearStart", "Fog.LinearEnd" and the
// opaque colour of "Fog.Color.r", ".g", ".b"; a missing parameter is created with its
// shipped value.
TFogRecord ReadFogRecord(TuningControl& tuning, const std::string& densityName, float defaultDensity);

} // namespace FogTuning
