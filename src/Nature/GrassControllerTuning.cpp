// The grass render tuning values: registered with their defaults, bound to the setters,
// and run again for the areas a regeneration makes. The values live in the areas.
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/GrassArea.h"
#include "Nature/GrassController.h"

#include <array>

namespace {

// Switches are stored as floats in the tuning tree: a value above 0.5 is on, while 0.5 itself is
// still off.
constexpr float kSwitchThreshold = 0.5f;
constexpr const char* kLanes[] = {".X", ".Y", ".Z", ".W"};
// There is no alpha lane; the ambient handler receives .B a second time in its place.
constexpr const char* kColorLanes[] = {".R", ".G", ".B"};
// Stands in when the controller has no ambient key of its own. The key is used without m_Prefix,
// unlike the other names here.
constexpr const char* kDefaultAmbientKey = "Ambient";

using VectorSetter = void (GrassController::*)(float, float, float, float);

// One row drives both the registration and the later handler run, so a new four-value group needs
// only a new row. The defaults are in the order of kLanes.
struct VectorGroup {
    const char* suffix;
    std::array<float, 4> defaults;
    VectorSetter setter;
};

// In registration order. The handlers receive .X, .Y, .Z and .Z again: the .W values
// are kept in the tree but never reach the shaders (the built-in values were tuned so).
const VectorGroup kVectorGroups[] = {
    {".WaveDirX", {-0.004f, 0.001f, 0.005f, 0.008f}, &GrassController::SetWaveDirX},
    {".WaveDirY", {0.004f, 0.001f, 0.005f, -0.002f}, &GrassController::SetWaveDirY},
    {".WaveSpeed", {0.3f, 0.3f, 0.3f, 0.3f}, &GrassController::SetWaveSpeed},
    {".LightingWaveScale", {0.1f, 0.1f, 0.1f, 0.1f}, &GrassController::SetLightingWaveScale},
    {".LightingScaleBias", {0.5f, 0.9f, 0.4f, 0.4f}, &GrassController::SetLightingScaleBias},
};

// Kept out of the table because it has three values and its setter takes three floats.
constexpr const char* kWaveDistort = ".WaveDistort";
constexpr float kWaveDistortDefault = 1.0f;
constexpr float kAmbientDefault = 0.25f;
constexpr const char* kMaxDrawDistance = ".MaxDrawDistance";
constexpr float kMaxDrawDistanceDefault = 1000.0f;
// Switches: created with 0 by their binding when missing.
constexpr const char* kUseFrustumCulling = ".UseFrustumCulling";
constexpr const char* kUseProjectionShadows = ".UseProjectionShadows";
constexpr const char* kUseDoublePassRendering = ".UseDoublePassRendering";

} // namespace

// Visits the areas that exist at the time of the call. The setters below keep nothing in the
// controller, so areas created later get the values only when CallRenderHandlers runs the handlers
// again.
template <typename Action> void GrassController::ForEachArea(Action action)
{
    for (const auto& area : m_Areas)
        action(*area);
}

// Creates each value with its default, then binds a handler to it. The order matters: a binding
// creates a missing value with 0, so the defaults have to be in the tree first. The lambdas
// capture this, so the handlers must not outlive the controller.
void GrassController::RegisterRenderTuning()
{
    if (m_pTuning == nullptr)
        return;
    TuningControl& tuning = *m_pTuning;
    // Handlers are tagged with this as their owner. Removing the earlier ones first keeps a second
    // call from binding each setter twice.
    tuning.RemoveHandlersOf(this);
    const std::string distort = m_Prefix + kWaveDistort;
    for (int lane = 0; lane < 3; ++lane)
        tuning.GetValue(distort + kLanes[lane], kWaveDistortDefault);
    tuning.AddHandler3(
        distort + kLanes[0], distort + kLanes[1], distort + kLanes[2],
        [this](float x, float y, float z) { SetWaveDistort(x, y, z); }, this);
    for (const VectorGroup& group : kVectorGroups) {
        const std::string name = m_Prefix + group.suffix;
        // All four lanes get a default, although the handler below repeats .Z. With the defaults,
        // .WaveDirX arrives as (-0.004, 0.001, 0.005, 0.005), and its .W value of 0.008 stays in
        // the tree.
        for (int lane = 0; lane < 4; ++lane)
            tuning.GetValue(name + kLanes[lane], group.defaults[static_cast<size_t>(lane)]);
        // The member pointer is copied so that the lambda holds it by value and does not refer to
        // the loop variable.
        const VectorSetter setter = group.setter;
        tuning.AddHandler4(
            name + kLanes[0], name + kLanes[1], name + kLanes[2], name + kLanes[2],
            [this, setter](float x, float y, float z, float w) { (this->*setter)(x, y, z, w); }, this);
    }
    // Filled in here for good, because CallRenderHandlers builds its names from the same member.
    if (m_AmbientKey.empty())
        m_AmbientKey = kDefaultAmbientKey;
    for (const char* lane : kColorLanes)
        tuning.GetValue(m_AmbientKey + lane, kAmbientDefault);
    // Alpha follows blue: with the defaults the setter receives 0.25 four times.
    tuning.AddHandler4(
        m_AmbientKey + kColorLanes[0], m_AmbientKey + kColorLanes[1], m_AmbientKey + kColorLanes[2],
        m_AmbientKey + kColorLanes[2],
        [this](float r, float g, float b, float a) { SetAmbientColor(r, g, b, a); }, this);
    tuning.GetValue(m_Prefix + kMaxDrawDistance, kMaxDrawDistanceDefault);
    tuning.AddHandler(
        m_Prefix + kMaxDrawDistance, [this](float value) { SetMaxDrawDistance(value); }, this);
    // The three switches have no GetValue before them, since the 0 their binding creates is the
    // wanted default: off.
    tuning.AddHandler(
        m_Prefix + kUseFrustumCulling,
        [this](float value) { SetUseFrustumCulling(value > kSwitchThreshold); }, this);
    tuning.AddHandler(
        m_Prefix + kUseProjectionShadows,
        [this](float value) { SetUseProjectionShadows(value > kSwitchThreshold); }, this);
    tuning.AddHandler(
        m_Prefix + kUseDoublePassRendering,
        [this](float value) { SetUseDoublePassRendering(value > kSwitchThreshold); }, this);
}

// Needed after new areas are made, because the setters reach only areas that already exist.
// RegisterRenderTuning must have run before, as it binds the handlers and fills an empty ambient
// key.
void GrassController::CallRenderHandlers()
{
    if (m_pTuning == nullptr)
        return;
    TuningControl& tuning = *m_pTuning;
    for (int lane = 0; lane < 3; ++lane)
        tuning.CallHandlers(m_Prefix + kWaveDistort + kLanes[lane]);
    // Goes over all four lanes for simplicity of the loop; RegisterRenderTuning binds no handler
    // to a .W name.
    for (const VectorGroup& group : kVectorGroups)
        for (const char* lane : kLanes)
            tuning.CallHandlers(m_Prefix + group.suffix + lane);
    for (const char* name :
         {kMaxDrawDistance, kUseFrustumCulling, kUseProjectionShadows, kUseDoublePassRendering})
        tuning.CallHandlers(m_Prefix + name);
    for (const char* lane : kColorLanes)
        tuning.CallHandlers(m_AmbientKey + lane);
}

// Spreads each value over all four components, so the four waves bend alike. It overwrites
// whatever SetWaveDistortX, SetWaveDistortY and SetWaveDistortZ stored before.
void GrassController::SetWaveDistort(float x, float y, float z)
{
    ForEachArea([&](GrassArea& area) {
        area.SetWaveDistortX(D3DXVECTOR4(x, x, x, x));
        area.SetWaveDistortY(D3DXVECTOR4(y, y, y, y));
        area.SetWaveDistortZ(D3DXVECTOR4(z, z, z, z));
    });
}

// Gives each wave its own strength. No tuning value is bound to this or to the Y and Z versions,
// so the next run of the .WaveDistort handler replaces their values with uniform ones.
void GrassController::SetWaveDistortX(float x, float y, float z, float w)
{
    ForEachArea([&](GrassArea& area) { area.SetWaveDistortX(D3DXVECTOR4(x, y, z, w)); });
}

void GrassController::SetWaveDistortY(float x, float y, float z, float w)
{
    ForEachArea([&](GrassArea& area) { area.SetWaveDistortY(D3DXVECTOR4(x, y, z, w)); });
}

void GrassController::SetWaveDistortZ(float x, float y, float z, float w)
{
    ForEachArea([&](GrassArea& area) { area.SetWaveDistortZ(D3DXVECTOR4(x, y, z, w)); });
}

void GrassController::SetWaveDirX(float x, float y, float z, float w)
{
    ForEachArea([&](GrassArea& area) { area.SetWaveDirX(D3DXVECTOR4(x, y, z, w)); });
}

void GrassController::SetWaveDirY(float x, float y, float z, float w)
{
    ForEachArea([&](GrassArea& area) { area.SetWaveDirY(D3DXVECTOR4(x, y, z, w)); });
}

void GrassController::SetWaveSpeed(float x, float y, float z, float w)
{
    ForEachArea([&](GrassArea& area) { area.SetWaveSpeed(D3DXVECTOR4(x, y, z, w)); });
}

void GrassController::SetLightingWaveScale(float x, float y, float z, float w)
{
    ForEachArea([&](GrassArea& area) { area.SetLightingWaveScale(D3DXVECTOR4(x, y, z, w)); });
}

void GrassController::SetLightingScaleBias(float x, float y, float z, float w)
{
    ForEachArea([&](GrassArea& area) { area.SetLightingScaleBias(D3DXVECTOR4(x, y, z, w)); });
}

void GrassController::SetAmbientColor(float r, float g, float b, float a)
{
    ForEachArea([&](GrassArea& area) { area.SetAmbientColor(D3DXVECTOR4(r, g, b, a)); });
}

void GrassController::SetMaxDrawDistance(float distance)
{
    ForEachArea([&](GrassArea& area) { area.SetMaxDrawDistance(distance); });
}

void GrassController::SetUseFrustumCulling(bool use)
{
    ForEachArea([&](GrassArea& area) { area.SetUseFrustumCulling(use); });
}

// Unlike the culling switch, this one also marks the area for a refresh, after the new value is
// stored. The double pass switch does the same.
void GrassController::SetUseProjectionShadows(bool use)
{
    ForEachArea([&](GrassArea& area) {
        area.SetUseProjectionShadows(use);
        area.MarkForRefresh();
    });
}

void GrassController::SetUseDoublePassRendering(bool use)
{
    ForEachArea([&](GrassArea& area) {
        area.SetUseDoublePassRendering(use);
        area.MarkForRefresh();
    });
}

// RegisterRenderTuning binds no value to this, so CallRenderHandlers does not carry the setting
// over to new areas; the caller has to set it again.
void GrassController::SetUseSoftGrass(bool use)
{
    ForEachArea([&](GrassArea& area) { area.SetUseSoftGrass(use); });
}
