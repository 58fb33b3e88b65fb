// The vertex-shader constants of the grass shaders, c0 to c38.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Nature/GrassArea.h"
#include "Nature/SurfaceNet.h"
#include "Nature/WaveShaderConstants.h"

namespace {

using namespace WaveShaderConstants;

// Each value is a register number. A matrix takes four registers, so the next name after one
// starts four higher, as from c4 to c8. The six wave vectors fill c11 to c16, and c19 and c31 are
// reached as the register before plus one.
enum Register : UINT {
    kConstants = 0,
    kTime = 1,
    kWorldViewProjection = 4,
    kSineSeries = 8,
    kPhaseFix = 10,
    kWaveDistortX = 11,
    kAngles = 17,
    kLightingWaveScale = 18,
    kLightmapScale = 20,
    kLightmapOffset = 21,
    kFog = 22,
    kWorldView = 23,
    kProjection = 27,
    kFogFade = 28,
    kSecondaryFogFade = 29,
    kFogColor = 30,
    kEyePosition = 32,
    kWorld = 33,
    kDrawDistance = 37,
    kAmbient = 38,
};

// The plain shaders fade blades out over this many units before the draw distance.
constexpr float kFadeLength = 1000.0f;
// Stored as a reciprocal so that a shader can multiply instead of divide.
constexpr float kFadeScale = 1.0f / kFadeLength;
// Lifts the lightmap's height reference just above the highest ground.
constexpr float kHeightMargin = 1.0f;
// The fog fades of c28 and c29 start just below full.
constexpr float kFogFadeStart = 0.999f;
constexpr float kColorScale = 1.0f / 255.0f;

// Unpacks red, green and blue to 0..1 and replaces the alpha with 1: 0xFF804020 becomes about
// (0.502, 0.251, 0.125, 1).
void SetFogColor(IDirect3DDevice9* device, UINT reg, D3DCOLOR color)
{
    SetVector(device, reg, static_cast<float>((color >> 16) & 0xFF) * kColorScale,
              static_cast<float>((color >> 8) & 0xFF) * kColorScale,
              static_cast<float>(color & 0xFF) * kColorScale, 1.0f);
}

// 1 / (end - start) as given: equal ends are the tuner's to avoid.
float FogScale(const TFogRecord& fog)
{
    return 1.0f / (fog.linearEnd - fog.linearStart);
}

} // namespace

// Uploads the whole set from the members Render refreshed, so m_Fog and m_Time must be current and
// m_pSurfaceNet not null. The writes go to the device itself, not through the manager's state
// calls.
void GrassArea::SetShaderConstants()
{
    IDirect3DDevice9* device = m_pDeviceManager->GetDevice();
    const D3DXMATRIX& world = m_Params.grassSurface->GetWorldMatrix();
    const D3DXMATRIX view(*m_pDeviceManager->GetTransform(D3DTS_VIEW));
    const D3DXMATRIX projection(*m_pDeviceManager->GetTransform(D3DTS_PROJECTION));
    // D3DX multiplies row vectors, so the order is world, view, projection. SetTransposed then
    // turns each matrix so that one register holds what one dot product needs.
    const D3DXMATRIX worldView = world * view;
    const D3DXMATRIX worldViewProjection = worldView * projection;
    const SurfaceNet& net = *m_pSurfaceNet;

    SetVector(device, kConstants, 0.0f, 0.5f, 1.0f, 2.0f);
    SetVector(device, kTime, m_Time, 0.0f, 0.0f, 0.0f);
    SetTransposed(device, kWorldViewProjection, worldViewProjection);
    device->SetVertexShaderConstantF(kSineSeries, kSineCoefficients, 1);
    SetVector(device, kPhaseFix, kPhaseFixFactor, 0.0f, 0.0f, 0.0f);
    // The order of this array is the register order from c11 on; moving an entry changes what the
    // shaders read.
    const D3DXVECTOR4* waves[] = {&m_WaveDistortX, &m_WaveDistortY, &m_WaveDistortZ,
                                  &m_WaveDirX,     &m_WaveDirY,     &m_WaveSpeed};
    for (UINT i = 0; i < std::size(waves); ++i)
        SetVector(device, kWaveDistortX + i, *waves[i]);
    SetVector(device, kAngles, 4.0f, kPi / 2.0f, kPi, 2.0f * kPi);
    SetVector(device, kLightingWaveScale, m_LightingWaveScale);
    SetVector(device, kLightingWaveScale + 1, m_LightingScaleBias);
    // The net's sizes must not be zero here. The third component is the height of the highest
    // ground above m_ObjectPosition plus the margin: ground at 120 over an object at 100 gives 21.
    SetVector(device, kLightmapScale, 1.0f / net.GetNet().GetSizeX(), 1.0f / net.GetNet().GetSizeY(),
              net.GetMaxHeight() - m_ObjectPosition.z + kHeightMargin, 0.0f);
    SetVector(device, kLightmapOffset, net.GetMaxX() - m_ObjectPosition.x, net.GetMaxY() - m_ObjectPosition.y,
              0.0f, 0.0f);
    // With a start of 1000 and an end of 5000 the scale is 0.00025. The fog mode is not passed on.
    SetVector(device, kFog, m_Fog.linearStart, m_Fog.linearEnd, FogScale(m_Fog), m_Fog.density);
    SetTransposed(device, kWorldView, worldView);
    // Fills c27 for the shaders without a projected texture; SetProjectionConstants replaces it.
    SetVector(device, kProjection, 0.0f, 0.0f, 1.0f, 0.0f);
    SetVector(device, kFogFade, kFogFadeStart, m_Fog.linearEnd, FogScale(m_Fog), 1.0f);
    SetVector(device, kSecondaryFogFade, kFogFadeStart, m_SecondaryFog.linearEnd, FogScale(m_SecondaryFog),
              0.0f);
    SetFogColor(device, kFogColor, m_Fog.color);
    SetFogColor(device, kFogColor + 1, m_SecondaryFog.color);
    SetVector(device, kEyePosition, m_EyePosition.x, m_EyePosition.y, m_EyePosition.z, 1.0f);
    SetTransposed(device, kWorld, world);
    // A draw distance of 5000 gives (4000, 0.001, 5000, 5000). With the default FLT_MAX the
    // subtraction is lost in rounding, so the fade starts at FLT_MAX too.
    SetVector(device, kDrawDistance, m_MaxDrawDistance - kFadeLength, kFadeScale, m_MaxDrawDistance,
              m_MaxDrawDistance);
    SetVector(device, kAmbient, m_AmbientColor);
    // Without a pixel shader the texture stage states set by the draw routes decide the colour.
    m_pDeviceManager->SetPixelShader(nullptr);
}

// Call this after SetShaderConstants. The matrix spans c27 to c30, where that method puts the fog
// fades and the first fog colour, so the opposite order would overwrite its rows.
void GrassArea::SetProjectionConstants()
{
    SetTransposed(m_pDeviceManager->GetDevice(), kProjection, m_ProjectionMatrix);
}
