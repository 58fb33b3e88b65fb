// The water effect: compiled from the main storage with the option macros of the
// pond's flags, its parameters found by semantic and filled from the pond's fields, and
// the values that change every frame.
#include "Nature/WaterfallPond.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "Platform/Win32/ErrorNames.h"

#include <cmath>

namespace {

constexpr const char* kSpecularPlanarMacro = "USE_SPECULAR_PLANAR_TEXTURE";
constexpr const char* kSpecularLightMacro = "USE_SPECULAR_LIGHTSOURCE";
constexpr const char* kRefractionMacro = "USE_REFRACTION_TEXTURE";
constexpr const char* kReflectionDepthMacro = "USE_REFLECTION_DEPTH_TEXTURE";
constexpr const char* kEmptyDefinition = "";

// Indexed by bump layer in step with m_BumpDisplacement and m_BumpSpeed: layer 0 feeds
// BumpTexCoordDispl1.
constexpr std::array<EWaterParameter, kBumpLayerCount> kDisplacementParameters = {
    EWaterParameter::BumpTexCoordDispl1, EWaterParameter::BumpTexCoordDispl2,
    EWaterParameter::BumpTexCoordDispl3};

// An offset's whole part is a whole number of repeats at every layer's scale (x 2, 4, 8),
// so only the fraction is kept: it never loses precision however long the water runs.
float WrapDisplacement(float value)
{
    // Rounding down also handles negative speeds: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    return value - std::floor(value);
}

} // namespace

// Turns the option flags into compile macros, so a flag changed later has no effect on the shader
// until the next compile. The entries point at constants that outlive the call.
void CWaterfallPond::BuildMacros(std::vector<D3DXMACRO>& macros) const
{
    macros.clear();
    if (m_bSpecularPlanarTexture)
        macros.push_back({kSpecularPlanarMacro, kEmptyDefinition});
    if (m_bSpecularLight)
        macros.push_back({kSpecularLightMacro, kEmptyDefinition});
    if (m_bUseRefraction)
        macros.push_back({kRefractionMacro, kEmptyDefinition});
    if (m_bUseReflectionDepth)
        macros.push_back({kReflectionDepthMacro, kEmptyDefinition});
    // D3DX reads the array up to an entry with a null name, so this terminator is needed even when
    // no option is on.
    macros.push_back({nullptr, nullptr});
}

bool CWaterfallPond::ReadEffectFile(std::vector<char>& text)
{
    return Storage::ReadWholeFile(*Storage::GetMainStorage(), m_EffectFileName.c_str(), text);
}

// Replaces the effect: releases the old one, reads the source, compiles it and binds the
// parameters. After a failure the pond holds no effect, not the former one.
HRESULT CWaterfallPond::CompileEffect()
{
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    ReleaseEffect();
    std::vector<D3DXMACRO> macros;
    BuildMacros(macros);
    std::vector<char> text;
    // Starting from E_FAIL sends an unreadable file into the failure branch below without a call
    // to the compiler.
    HRESULT hr = E_FAIL;
    ComReference<ID3DXBuffer> errors;
    // A file the storage does not hold is a failed compile like any other.
    if (ReadEffectFile(text))
        hr = D3DXCreateEffect(device, text.data(), static_cast<UINT>(text.size()), macros.data(), nullptr, 0,
                              nullptr, m_pEffect.Receive(), errors.Receive());
    if (SUCCEEDED(hr)) {
        m_CompileErrors.clear();
        BindEffectParameters();
        return hr;
    }
    m_pEffect.Reset();
    // There is no error buffer when the file was never read. The text is copied because the buffer
    // is released when this function returns.
    if (errors)
        m_CompileErrors = static_cast<const char*>(errors->GetBufferPointer());
    LogPrintf("FAILED to compile effect %s (%s): %s\n", m_EffectFileName.c_str(), DXGetErrorStringA(hr),
              m_CompileErrors.c_str());
    return hr;
}

// Parameter handles belong to one compiled effect, so they are looked up again after each compile.
// The lookup has to come before the textures and values, which are pushed through these handles.
void CWaterfallPond::BindEffectParameters()
{
    if (!m_pEffect)
        return;
    for (size_t i = 0; i < kWaterParameterCount; ++i) {
        // The specular texture's handle stays null while its option is off, even if the effect
        // declares the semantic.
        const bool wanted =
            i != static_cast<size_t>(EWaterParameter::TextureSpecular) || m_bSpecularPlanarTexture;
        m_Handles[i] =
            wanted ? m_pEffect->GetParameterBySemantic(nullptr, kWaterParameterSemantics[i]) : nullptr;
    }
    SetEffectTextures();
    SetEffectValues();
    if (Handle(EWaterParameter::TextureReflectionDepth) != nullptr && m_bUseReflectionDepth)
        PushTexture(EWaterParameter::TextureReflectionDepth, m_ReflectionDepthTarget.GetTexture());
}

void CWaterfallPond::SetEffectTextures()
{
    PushTexture(EWaterParameter::TextureDiffuse, m_pDiffuseTexture);
    PushTexture(EWaterParameter::TextureBump, m_pBumpTextures[0]);
    PushTexture(EWaterParameter::TextureBump1, m_pBumpTextures[1]);
    PushTexture(EWaterParameter::TextureBump2, m_pBumpTextures[2]);
    PushTexture(EWaterParameter::TextureEnvironment, m_pEnvironmentTexture);
    if (m_bSpecularPlanarTexture)
        PushTexture(EWaterParameter::TextureSpecular, m_pSpecularTexture);
    PushTexture(EWaterParameter::TextureReflection, m_pReflectionTexture);
    PushTexture(EWaterParameter::TextureRefraction, m_pRefractionTexture);
    if (Handle(EWaterParameter::TextureDepth) != nullptr)
        PushTexture(EWaterParameter::TextureDepth, m_DepthTarget.GetTexture());
}

// Sends every stored tuning value to a fresh effect, which knows nothing of setter calls made
// before it existed. A value converted in its setter must be converted the same way here.
void CWaterfallPond::SetEffectValues()
{
    PushFloat(EWaterParameter::BumpTexCoordTile, m_fBumpTile);
    PushVector(EWaterParameter::BumpCorrection,
               D3DXVECTOR4(m_BumpCorrection.x, m_BumpCorrection.y, 0.5f, 0.0f));
    PushFloat(EWaterParameter::RefractExpansionVertex, m_fRefractExpansionVertex);
    PushFloat(EWaterParameter::RefractDisplVertex, m_fRefractDisplVertex);
    PushFloat(EWaterParameter::RefractIntensityPixel, m_fRefractIntensityPixel);
    PushFloat(EWaterParameter::RefractDepth, m_fRefractDepth);
    PushVector(EWaterParameter::RefractFogColor, m_RefractFogColor);
    PushVector(EWaterParameter::RefractShadeColor, m_RefractShadeColor);
    PushFloat(EWaterParameter::RefractAttenuation, m_fRefractAttenuation);
    PushFloat(EWaterParameter::ReflectIntensityVertex, m_fReflectIntensityVertex);
    PushFloat(EWaterParameter::ReflectIntensityPixel, m_fReflectIntensityPixel);
    PushVector(EWaterParameter::ReflectShadeColor, m_ReflectShadeColor);
    // The fields keep the caller's numbers and only the pushed copy is converted: a scale of (0.8,
    // 0.6) is sent as (0.4, 0.3, 1, 1), and a shift of (0.1, 0.2) as (0.1, -0.2, 0, 0).
    PushVector(EWaterParameter::ProjectionScale,
               D3DXVECTOR4(m_ProjectionScale.x * 0.5f, m_ProjectionScale.y * 0.5f, 1.0f, 1.0f));
    PushVector(EWaterParameter::ProjectionShift,
               D3DXVECTOR4(m_ProjectionShift.x, -m_ProjectionShift.y, 0.0f, 0.0f));
    PushFloat(EWaterParameter::FresnelPow, m_fFresnelPow);
    PushFloat(EWaterParameter::BumpAttenuationMin, m_fBumpAttenuationMin);
    PushFloat(EWaterParameter::BumpAttenuationMax, m_fBumpAttenuationMax);
    PushFloat(EWaterParameter::FogDensity, m_fFogDensity);
    // Derived from the same field as the line above, so the two cannot drift apart: a density of
    // 0.02 gives 0.0004.
    PushFloat(EWaterParameter::FogDensity2, m_fFogDensity * m_fFogDensity);
    PushVector(EWaterParameter::FogColor, m_FogColor);
    PushFloat(EWaterParameter::SpecularPower, m_fSpecularPower);
    PushFloat(EWaterParameter::SpecularLevel, m_fSpecularLevel);
    PushFloat(EWaterParameter::SpecularIntensityPixel, m_fSpecularIntensityPixel);
    PushFloat(EWaterParameter::ReflectionBrightness, m_fReflectionBrightness);
    PushFloat(EWaterParameter::ReflectionContrast, m_fReflectionContrast);
    PushFloat(EWaterParameter::PlanarVsCubemapFactor, m_fPlanarVsCubemapFactor);
}

// Sends what changes from frame to frame. The three matrix fields are read as they stand, so they
// must be brought up to date before this call.
void CWaterfallPond::UpdateFrameParameters()
{
    if (!m_pEffect)
        return;
    PushMatrix(EWaterParameter::MatrixWorld, m_MatrixWorld);
    PushMatrix(EWaterParameter::MatrixWorldView, m_MatrixWorldView);
    PushMatrix(EWaterParameter::MatrixWorldViewProjection, m_MatrixWorldViewProjection);
    // Pushed again each frame, so the effect follows the target if its texture has been replaced
    // since the compile.
    if (Handle(EWaterParameter::TextureDepth) != nullptr)
        PushTexture(EWaterParameter::TextureDepth, m_DepthTarget.GetTexture());
    UpdateBumpDisplacements();
    if (m_pCamera != nullptr) {
        const float* eye = m_pCamera->GetPosition();
        PushVector(EWaterParameter::EyePosition, D3DXVECTOR4(eye[0], eye[1], eye[2], 0.0f));
    }
    if (m_bSpecularLight)
        UpdateLightParameters();
    if (Handle(EWaterParameter::TextureReflectionDepth) != nullptr && m_bUseReflectionDepth)
        PushTexture(EWaterParameter::TextureReflectionDepth, m_ReflectionDepthTarget.GetTexture());
}

// Moves each layer by speed times frame time, which keeps the scroll independent of the frame
// rate. An offset of 0.9 at speed 0.5 over 0.4 seconds reaches 1.1 and is stored as 0.1.
void CWaterfallPond::UpdateBumpDisplacements()
{
    const float seconds = static_cast<float>(m_Timer.GetFrameTime());
    for (size_t layer = 0; layer < kBumpLayerCount; ++layer) {
        // A layer the effect does not declare stands still: its offset is neither advanced nor
        // sent.
        if (Handle(kDisplacementParameters[layer]) == nullptr)
            continue;
        D3DXVECTOR2& displacement = m_BumpDisplacement[layer];
        displacement.x = WrapDisplacement(displacement.x + seconds * m_BumpSpeed[layer].x);
        displacement.y = WrapDisplacement(displacement.y + seconds * m_BumpSpeed[layer].y);
        PushVector(kDisplacementParameters[layer], D3DXVECTOR4(displacement.x, displacement.y, 0.0f, 0.0f));
    }
}

// A light pass the scene cannot feed is dropped: the next frame compiles without it.
void CWaterfallPond::UpdateLightParameters()
{
    // One of the two parameters is enough to count as using the light.
    const bool usesLight =
        Handle(EWaterParameter::LightPosition) != nullptr || Handle(EWaterParameter::LightColor) != nullptr;
    // Clearing the option and asking for a rebuild go together: the flag removes the macro, and
    // the rebuild makes the compile happen. The current effect stays in place until then.
    if (m_pLightSystem == nullptr) {
        LogPrintf("Error: WaterfallPond need to set light system.\n");
        m_bSpecularLight = false;
        m_bRebuild = true;
    } else if (m_pLightSystem->GetActiveLightCount() > 0) {
        // Only the first active light is used. Its position is the translation row of its world
        // matrix, sent with w = 1, unlike the eye position, which has w = 0.
        const Light& light = *m_pLightSystem->GetActiveLight(0);
        const D3DXMATRIX& world = light.GetWorldTransform();
        const D3DCOLORVALUE& colour = light.GetD3DLight().Diffuse;
        PushVector(EWaterParameter::LightPosition, D3DXVECTOR4(world._41, world._42, world._43, 1.0f));
        PushVector(EWaterParameter::LightColor, D3DXVECTOR4(colour.r, colour.g, colour.b, colour.a));
    } else if (usesLight) {
        LogPrintf(
            "Error: WaterfallPond effect needs to setup light parameters but scene (LightSystem) hasn't "
            "light sources.\n");
        m_bSpecularLight = false;
        m_bRebuild = true;
    }
    // This check stands apart from the chain above, so it also applies when a light was found: an
    // effect that declares neither light parameter gains nothing from the option. It also covers a
    // scene without lights in that case, where no message is logged.
    if (!usesLight) {
        m_bSpecularLight = false;
        m_bRebuild = true;
    }
}
