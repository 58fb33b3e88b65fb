// What a Leaves hands the device or the meshes' effects before its meshes draw: the
// vertex-shader constants of the plain and projected-shadow shaders, the plain route's
// states and the wave variables of the effect route.
#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/Leaves.h"
#include "Nature/LeavesController.h"
#include "Nature/WaveShaderConstants.h"

#include <iterator>
#include <string>

namespace {

using namespace WaveShaderConstants;

enum Register : UINT {
    kConstants = 0,
    kTime = 1,
    kWorldViewProjection = 4,
    kSineSeries = 8,
    kPhaseFix = 10,
    kWaveDistortX = 11,
    kWaveDistortY = 12,
    kWaveDistortZ = 13,
    kWaveDirX = 14,
    kWaveDirY = 15,
    kWaveSpeed = 16,
    kAngles = 17,
    kLightingWaveScale = 18,
    kLightingScaleBias = 19,
    kFog = 20,
    kWorldView = 21,
    kWaveFrequency = 25,
    kAmbient = 26,
    kProjectionShadow = 26,
};

// The shaders' own small numbers beside the wave frequency in c25.
constexpr float kSmallNumbers[3] = {0.01f, 0.001f, 0.0001f};
constexpr DWORD kTextureStages = 8;

// Names as the effects spell them; kept as strings so that a lookup allocates nothing.
const std::string& WaveDistortXName()
{
    static const std::string name = "waveDistortx";
    return name;
}

} // namespace

IDirect3DVertexShader9* Leaves::SetRouteConstants(float seconds)
{
    if (m_bUseEffect) {
        SetEffectVariables();
        return m_pVertexShader;
    }
    // Without its shader the shadow route would leave whatever the last draw bound:
    // such a Leaves draws the plain way.
    if (m_bUseProjectionShadows && m_pProjectionShadowShader != nullptr) {
        SetProjectionShadowConstants(seconds);
        return m_pProjectionShadowShader;
    }
    SetPlainConstants(seconds);
    SetPlainStates();
    return m_pVertexShader;
}

// c0 to c25 but c18 and c19, the same in both shader families.
void Leaves::SetCommonConstants(float seconds, IDirect3DDevice9* device)
{
    const D3DXMATRIX& world = m_pObject->GetWorldMatrix();
    const D3DXMATRIX view(*m_pDeviceManager->GetTransform(D3DTS_VIEW));
    const D3DXMATRIX projection(*m_pDeviceManager->GetTransform(D3DTS_PROJECTION));
    const D3DXMATRIX worldView = world * view;
    const TFogRecord& fog = m_pController->GetFog();

    SetVector(device, kConstants, 0.0f, 0.5f, 1.0f, 2.0f);
    SetVector(device, kTime, seconds, 0.0f, 0.0f, 0.0f);
    SetTransposed(device, kWorldViewProjection, worldView * projection);
    device->SetVertexShaderConstantF(kSineSeries, kSineCoefficients, 1);
    SetVector(device, kPhaseFix, kPhaseFixFactor, 0.0f, 0.0f, 0.0f);
    SetVector(device, kWaveDistortX, m_ScaledWaveDistortX);
    SetVector(device, kWaveDistortY, m_ScaledWaveDistortY);
    SetVector(device, kWaveDistortZ, m_ScaledWaveDistortZ);
    SetVector(device, kWaveDirX, m_WaveDirX);
    SetVector(device, kWaveDirY, m_WaveDirY);
    SetVector(device, kWaveSpeed, m_WaveSpeed);
    SetVector(device, kAngles, 4.0f, kPi / 2.0f, kPi, 2.0f * kPi);
    // 1 / (end - start) as given: equal ends are the tuner's to avoid.
    SetVector(device, kFog, fog.linearStart, fog.linearEnd, 1.0f / (fog.linearEnd - fog.linearStart),
              fog.density);
    SetTransposed(device, kWorldView, worldView);
    SetVector(device, kWaveFrequency, m_WaveFrequency, kSmallNumbers[0], kSmallNumbers[1], kSmallNumbers[2]);
}

void Leaves::SetPlainConstants(float seconds)
{
    if (m_pVertexShader == nullptr)
        return;
    SetCommonConstants(seconds, m_pDevice);
    if (m_bLighting) {
        SetVector(m_pDevice, kLightingWaveScale, m_LightingWaveScale);
        SetVector(m_pDevice, kLightingScaleBias, m_LightingScaleBias);
    }
    SetVector(m_pDevice, kAmbient, m_AmbientColor);
    m_pDeviceManager->SetVertexDeclaration(m_pVertexDeclaration);
    m_pDeviceManager->SetVertexShader(m_pVertexShader);
    m_pDeviceManager->SetPixelShader(nullptr);
}

void Leaves::SetProjectionShadowConstants(float seconds)
{
    SetCommonConstants(seconds, m_pDevice);
    SetVector(m_pDevice, kLightingWaveScale, m_LightingWaveScale);
    SetVector(m_pDevice, kLightingScaleBias, m_LightingScaleBias);
    SetTransposed(m_pDevice, kProjectionShadow, m_ProjectionShadowMatrix);
    m_pDeviceManager->SetVertexDeclaration(m_pProjectionShadowDeclaration);
    m_pDeviceManager->SetVertexShader(m_pProjectionShadowShader);
    m_pDeviceManager->SetPixelShader(nullptr);
}

// Set with or without a shader: the meshes blend and alpha-test either way.
void Leaves::SetPlainStates()
{
    for (DWORD stage = 0; stage < kTextureStages; ++stage)
        m_pDeviceManager->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDeviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pDeviceManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDeviceManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void Leaves::SetEffectVariables()
{
    static const std::string kNames[] = {WaveDistortXName(), "waveDistorty", "waveDistortz",
                                         "waveDirx",         "waveDiry",     "waveSpeed"};
    const D3DXVECTOR4 values[] = {m_ScaledWaveDistortX,         m_ScaledWaveDistortY,
                                  m_ScaledWaveDistortZ,         m_WaveDirX * m_WaveFrequency,
                                  m_WaveDirY * m_WaveFrequency, m_WaveSpeed};
    for (int i = 0; i < m_pObject->GetMeshCount(); ++i) {
        Material* material = m_pObject->GetMesh(i)->GetMaterial();
        if (material == nullptr)
            continue;
        if (material->IsDirty())
            material->UpdateEffect();
        Technique* technique = material->IsReady() ? material->GetEffect().GetTechnique() : nullptr;
        if (technique == nullptr || !technique->IsVariableUsed(WaveDistortXName()))
            continue;
        const VariableTable& variables = technique->GetVariables();
        for (size_t v = 0; v < std::size(kNames); ++v) {
            const auto found = variables.find(kNames[v]);
            if (found == variables.end() || found->second.variable == nullptr) {
                LogPrintf("Error: Can't find variable \"%s\" in effect \"%s\"\n", kNames[v].c_str(),
                          technique->GetEffectName().c_str());
                continue;
            }
            // Takes the value while undefined or a vector; any other kind keeps its own.
            found->second.variable->SetVector(values[v]);
        }
    }
}
