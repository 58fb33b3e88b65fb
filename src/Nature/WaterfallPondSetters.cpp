// The pond's setters: each stores its value and, while the effect exists and has the
// parameter, pushes it to the effect at once.
#include "Nature/WaterfallPond.h"

// --- textures -------------------------------------------------------------------------------

void CWaterfallPond::SetDiffuseTexture(IDirect3DTexture9* texture)
{
    // The member is written first, so a call made while there is no effect still keeps the texture
    // in the pond.
    m_pDiffuseTexture = texture;
    PushTexture(EWaterParameter::TextureDiffuse, texture);
}

void CWaterfallPond::SetBumpTexture(IDirect3DTexture9* texture, int index)
{
    // The position in this table is the layer index: index 2 writes TextureBump2. A larger
    // kBumpLayerCount needs more names here, or the added entries would be zero-valued parameters.
    static constexpr std::array<EWaterParameter, kBumpLayerCount> kBumpParameters = {
        EWaterParameter::TextureBump, EWaterParameter::TextureBump1, EWaterParameter::TextureBump2};
    // This guards both arrays indexed below; an index out of range changes nothing.
    if (index < 0 || index >= static_cast<int>(kBumpLayerCount))
        return;
    m_pBumpTextures[index] = texture;
    PushTexture(kBumpParameters[index], texture);
}

void CWaterfallPond::SetSpecularTexture(IDirect3DTexture9* texture)
{
    m_pSpecularTexture = texture;
    m_bSpecularPlanarTexture = true;
    PushTexture(EWaterParameter::TextureSpecular, texture);
}

void CWaterfallPond::SetEnvironmentTexture(IDirect3DCubeTexture9* texture)
{
    m_pEnvironmentTexture = texture;
    PushTexture(EWaterParameter::TextureEnvironment, texture);
}

// Build clears m_bPlanarReflection when this texture is null, and this setter does not raise it
// again, so the texture belongs before the build.
void CWaterfallPond::SetReflectionTexture(IDirect3DTexture9* texture)
{
    m_pReflectionTexture = texture;
    PushTexture(EWaterParameter::TextureReflection, texture);
}

void CWaterfallPond::SetRefractionTexture(IDirect3DTexture9* texture)
{
    m_pRefractionTexture = texture;
    PushTexture(EWaterParameter::TextureRefraction, texture);
}

// --- values ---------------------------------------------------------------------------------

void CWaterfallPond::SetRefractFogColor(const D3DXVECTOR4& colour)
{
    m_RefractFogColor = colour;
    PushVector(EWaterParameter::RefractFogColor, colour);
}

void CWaterfallPond::SetRefractShadeColor(const D3DXVECTOR4& colour)
{
    m_RefractShadeColor = colour;
    PushVector(EWaterParameter::RefractShadeColor, colour);
}

void CWaterfallPond::SetReflectShadeColor(const D3DXVECTOR4& colour)
{
    m_ReflectShadeColor = colour;
    PushVector(EWaterParameter::ReflectShadeColor, colour);
}

void CWaterfallPond::SetRefractExpansionVertex(float value)
{
    m_fRefractExpansionVertex = value;
    PushFloat(EWaterParameter::RefractExpansionVertex, value);
}

void CWaterfallPond::SetRefractDisplVertex(float value)
{
    m_fRefractDisplVertex = value;
    PushFloat(EWaterParameter::RefractDisplVertex, value);
}

void CWaterfallPond::SetRefractIntensityPixel(float value)
{
    m_fRefractIntensityPixel = value;
    PushFloat(EWaterParameter::RefractIntensityPixel, value);
}

void CWaterfallPond::SetRefractDepth(float value)
{
    m_fRefractDepth = value;
    PushFloat(EWaterParameter::RefractDepth, value);
}

void CWaterfallPond::SetRefractAttenuation(float value)
{
    m_fRefractAttenuation = value;
    PushFloat(EWaterParameter::RefractAttenuation, value);
}

void CWaterfallPond::SetReflectIntensityVertex(float value)
{
    m_fReflectIntensityVertex = value;
    PushFloat(EWaterParameter::ReflectIntensityVertex, value);
}

void CWaterfallPond::SetReflectIntensityPixel(float value)
{
    m_fReflectIntensityPixel = value;
    PushFloat(EWaterParameter::ReflectIntensityPixel, value);
}

void CWaterfallPond::SetFresnelPow(float value)
{
    m_fFresnelPow = value;
    PushFloat(EWaterParameter::FresnelPow, value);
}

void CWaterfallPond::SetBumpTile(float value)
{
    m_fBumpTile = value;
    PushFloat(EWaterParameter::BumpTexCoordTile, value);
}

// Only x and y are kept in the pond. The effect receives them with a constant z of 0.5 and w of 0,
// which any other writer of this parameter has to repeat.
void CWaterfallPond::SetBumpCorrection(float x, float y)
{
    m_BumpCorrection = D3DXVECTOR2(x, y);
    PushVector(EWaterParameter::BumpCorrection, D3DXVECTOR4(x, y, 0.5f, 0.0f));
}

void CWaterfallPond::SetBumpAttenuationMin(float value)
{
    m_fBumpAttenuationMin = value;
    PushFloat(EWaterParameter::BumpAttenuationMin, value);
}

void CWaterfallPond::SetBumpAttenuationMax(float value)
{
    m_fBumpAttenuationMax = value;
    PushFloat(EWaterParameter::BumpAttenuationMax, value);
}

void CWaterfallPond::SetSpecularPower(float value)
{
    m_fSpecularPower = value;
    PushFloat(EWaterParameter::SpecularPower, value);
}

void CWaterfallPond::SetSpecularLevel(float value)
{
    m_fSpecularLevel = value;
    PushFloat(EWaterParameter::SpecularLevel, value);
}

void CWaterfallPond::SetSpecularIntensityPixel(float value)
{
    m_fSpecularIntensityPixel = value;
    PushFloat(EWaterParameter::SpecularIntensityPixel, value);
}

void CWaterfallPond::SetReflectionContrast(float value)
{
    m_fReflectionContrast = value;
    PushFloat(EWaterParameter::ReflectionContrast, value);
}

void CWaterfallPond::SetReflectionBrightness(float value)
{
    m_fReflectionBrightness = value;
    PushFloat(EWaterParameter::ReflectionBrightness, value);
}

void CWaterfallPond::SetPlanarVsCubemapFactor(float value)
{
    m_fPlanarVsCubemapFactor = value;
    PushFloat(EWaterParameter::PlanarVsCubemapFactor, value);
}

// The pond and the effect hold different values: PrepareMatrices scales by the stored x, y and z,
// while the effect gets half of x and y with z and w fixed at 1. A scale of (1, 1, 1, 1) is pushed
// as (0.5, 0.5, 1, 1).
void CWaterfallPond::SetProjectionScale(float x, float y, float z, float w)
{
    m_ProjectionScale = D3DXVECTOR4(x, y, z, w);
    PushVector(EWaterParameter::ProjectionScale, D3DXVECTOR4(x * 0.5f, y * 0.5f, 1.0f, 1.0f));
}

// The stored y keeps the caller's sign. It is negated once for the effect here and once for the
// translation in PrepareMatrices, so (0.1, 0.2) acts as (0.1, -0.2) in both. Negating the member
// as well would flip it back.
void CWaterfallPond::SetProjectionShift(float x, float y)
{
    m_ProjectionShift = D3DXVECTOR4(x, y, 0.0f, 0.0f);
    PushVector(EWaterParameter::ProjectionShift, D3DXVECTOR4(x, -y, 0.0f, 0.0f));
}

void CWaterfallPond::SetFogColor(float r, float g, float b)
{
    m_FogColor = D3DXVECTOR4(r, g, b, 1.0f);
    PushVector(EWaterParameter::FogColor, m_FogColor);
}

// The effect takes the density and its square as two parameters, so both are written together to
// stay in step: 0.01 also pushes 0.0001. Each is tested for its own handle, and an effect with
// just one of them still gets that one.
void CWaterfallPond::SetFogDensity(float density)
{
    m_fFogDensity = density;
    PushFloat(EWaterParameter::FogDensity, density);
    PushFloat(EWaterParameter::FogDensity2, density * density);
}

// Nothing is pushed here; the speed is only stored. An unknown layer is ignored.
void CWaterfallPond::SetBumpSpeed(int layer, float x, float y)
{
    if (layer >= 0 && layer < static_cast<int>(kBumpLayerCount))
        m_BumpSpeed[layer] = D3DXVECTOR2(x, y);
}

void CWaterfallPond::SetClipPlaneShift(float shift)
{
    // ComputeClipPlane takes no argument, so the shift has to be stored before the call.
    m_fClipPlaneShift = shift;
    ComputeClipPlane();
}

// --- effect writes --------------------------------------------------------------------------

void CWaterfallPond::PushFloat(EWaterParameter parameter, float value)
{
    // The effect is tested before the handle. With either missing the call is silently dropped,
    // which lets the setters run before a compile or with an effect that lacks the parameter. The
    // counter therefore counts only writes handed to the effect.
    if (!m_pEffect || Handle(parameter) == nullptr)
        return;
    m_pEffect->SetFloat(Handle(parameter), value);
    ++m_ParameterSetCount;
}

void CWaterfallPond::PushVector(EWaterParameter parameter, const D3DXVECTOR4& value)
{
    if (!m_pEffect || Handle(parameter) == nullptr)
        return;
    // SetVector copies the four floats during the call, so callers can pass temporaries.
    m_pEffect->SetVector(Handle(parameter), &value);
    ++m_ParameterSetCount;
}

void CWaterfallPond::PushMatrix(EWaterParameter parameter, const D3DXMATRIX& value)
{
    if (!m_pEffect || Handle(parameter) == nullptr)
        return;
    m_pEffect->SetMatrix(Handle(parameter), &value);
    ++m_ParameterSetCount;
}

void CWaterfallPond::PushTexture(EWaterParameter parameter, IDirect3DBaseTexture9* texture)
{
    if (!m_pEffect || Handle(parameter) == nullptr)
        return;
    // A null texture is passed on as well, which clears the parameter instead of leaving the
    // former texture in it.
    m_pEffect->SetTexture(Handle(parameter), texture);
    ++m_ParameterSetCount;
}
