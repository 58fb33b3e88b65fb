// The pond's life: construction, set-up, the setters that keep the effect's values
// equal to the fields, the build before a compile and the frame.
#include "Nature/WaterfallPond.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <algorithm>

namespace {

// The water covers only pixels whose stencil value is below this reference.
constexpr DWORD kWaterStencilRef = 1;
constexpr DWORD kWaterStencilMask = 0xFF;

} // namespace

CWaterfallPond::CWaterfallPond() : m_Timer(1.0f, 0.0, GetGlobalTimer())
{
    D3DXMatrixIdentity(&m_MatrixWorldViewProjection);
    D3DXMatrixIdentity(&m_MatrixWorld);
    D3DXMatrixIdentity(&m_MatrixWorldView);
}

CWaterfallPond::~CWaterfallPond()
{
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    if (m_pProjectionShiftTuning != nullptr)
        m_pProjectionShiftTuning->RemoveHandlersOf(&m_ProjectionShift);
    m_WaterSurface.Release();
    ReleaseEffect();
}

void CWaterfallPond::ReleaseEffect()
{
    if (m_pEffect != nullptr)
        m_pEffect->Release();
    m_pEffect = nullptr;
    m_Handles.fill(nullptr);
}

// --- set-up ------------------------------------------------------------------------------

void CWaterfallPond::SetWaterObject(GeomObject* object)
{
    if (object == nullptr)
        return;
    m_WaterSurface.Build(*object);
    m_WaterPosition = m_WaterSurface.GetPosition();
    ComputeClipPlane();
}

void CWaterfallPond::SetDepthTextureSize(uint32_t width, uint32_t height)
{
    m_DepthTextureWidth = width;
    m_DepthTextureHeight = height;
}

HRESULT CWaterfallPond::InitDepthTexture()
{
    if (!m_bDepthPass)
        return E_FAIL;
    const HRESULT hr = m_DepthTarget.Init(CDeviceManager::GetInstance()->GetDevice(), true,
                                          m_DepthTextureWidth, m_DepthTextureHeight, kDepthFormat);
    if (FAILED(hr))
        m_bDepthPass = false;
    return hr;
}

HRESULT CWaterfallPond::InitReflectionDepthTexture()
{
    if (!m_bUseReflectionDepth)
        return E_FAIL;
    const HRESULT hr = m_ReflectionDepthTarget.Init(CDeviceManager::GetInstance()->GetDevice(), true,
                                                    m_DepthTextureWidth, m_DepthTextureHeight, kDepthFormat);
    if (FAILED(hr))
        m_bUseReflectionDepth = false;
    return hr;
}

void CWaterfallPond::SetOptions(bool depthPass, bool planarReflection, bool unused1, bool simpleDiffuse,
                                bool unused2)
{
    m_bDepthPass = depthPass;
    m_bPlanarReflection = planarReflection;
    m_bUnusedOption1 = unused1;
    m_bSimpleDiffuse = simpleDiffuse;
    m_bUnusedOption2 = unused2;
}

void CWaterfallPond::SetUseRefraction(bool use)
{
    m_bUseRefraction = use;
    if (!use)
        m_bDepthPass = false;
}

void CWaterfallPond::EnableSpecularLight()
{
    m_bSpecularLight = true;
    m_bRebuild = true;
}

void CWaterfallPond::RemoveDepthObject(GeomObject* object)
{
    const auto found = std::find(m_DepthObjects.begin(), m_DepthObjects.end(), object);
    if (found != m_DepthObjects.end())
        m_DepthObjects.erase(found);
}

IDirect3DTexture9* CWaterfallPond::GetReflectionDepthTexture()
{
    return m_ReflectionDepthTarget.IsInitialised() ? m_ReflectionDepthTarget.GetTexture() : nullptr;
}

// --- textures -------------------------------------------------------------------------------

void CWaterfallPond::SetDiffuseTexture(IDirect3DTexture9* texture)
{
    m_pDiffuseTexture = texture;
    PushTexture(EWaterParameter::TextureDiffuse, texture);
}

void CWaterfallPond::SetBumpTexture(IDirect3DTexture9* texture, int index)
{
    static constexpr std::array<EWaterParameter, kBumpLayerCount> kBumpParameters = {
        EWaterParameter::TextureBump, EWaterParameter::TextureBump1, EWaterParameter::TextureBump2};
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

void CWaterfallPond::SetProjectionScale(float x, float y, float z, float w)
{
    m_ProjectionScale = D3DXVECTOR4(x, y, z, w);
    PushVector(EWaterParameter::ProjectionScale, D3DXVECTOR4(x * 0.5f, y * 0.5f, 1.0f, 1.0f));
}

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

void CWaterfallPond::SetFogDensity(float density)
{
    m_fFogDensity = density;
    PushFloat(EWaterParameter::FogDensity, density);
    PushFloat(EWaterParameter::FogDensity2, density * density);
}

void CWaterfallPond::SetBumpSpeed(int layer, float x, float y)
{
    if (layer >= 0 && layer < static_cast<int>(kBumpLayerCount))
        m_BumpSpeed[layer] = D3DXVECTOR2(x, y);
}

void CWaterfallPond::SetClipPlaneShift(float shift)
{
    m_fClipPlaneShift = shift;
    ComputeClipPlane();
}

// --- effect writes --------------------------------------------------------------------------

void CWaterfallPond::PushFloat(EWaterParameter parameter, float value)
{
    if (m_pEffect == nullptr || Handle(parameter) == nullptr)
        return;
    m_pEffect->SetFloat(Handle(parameter), value);
    ++m_ParameterSetCount;
}

void CWaterfallPond::PushVector(EWaterParameter parameter, const D3DXVECTOR4& value)
{
    if (m_pEffect == nullptr || Handle(parameter) == nullptr)
        return;
    m_pEffect->SetVector(Handle(parameter), &value);
    ++m_ParameterSetCount;
}

void CWaterfallPond::PushMatrix(EWaterParameter parameter, const D3DXMATRIX& value)
{
    if (m_pEffect == nullptr || Handle(parameter) == nullptr)
        return;
    m_pEffect->SetMatrix(Handle(parameter), &value);
    ++m_ParameterSetCount;
}

void CWaterfallPond::PushTexture(EWaterParameter parameter, IDirect3DBaseTexture9* texture)
{
    if (m_pEffect == nullptr || Handle(parameter) == nullptr)
        return;
    m_pEffect->SetTexture(Handle(parameter), texture);
    ++m_ParameterSetCount;
}

// --- notifications --------------------------------------------------------------------------

void CWaterfallPond::OnLostDevice()
{
    ReleaseEffect();
    m_bRebuild = true;
}

void CWaterfallPond::OnEffectUpdated(const std::shared_ptr<Effect>& effect)
{
    if (effect != nullptr && effect->GetName() == kDepthEffectName)
        SetupDepthEffect();
}

// --- build and frame ------------------------------------------------------------------------

void CWaterfallPond::Build()
{
    if (m_pDeviceManager == nullptr)
        m_pDeviceManager = CDeviceManager::GetInstance();
    if (!m_DepthTarget.IsInitialised())
        InitDepthTexture();
    if (m_bUseReflectionDepth && !m_ReflectionDepthTarget.IsInitialised())
        InitReflectionDepthTexture();
    if (m_DepthTarget.IsInitialised() || m_ReflectionDepthTarget.IsInitialised())
        SetupDepthEffect();
    if (m_pReflectionTexture == nullptr)
        m_bPlanarReflection = false;
    if (!m_TuningPrefix.empty() && m_pTuning != nullptr)
        RegisterTuning(m_TuningPrefix, m_pTuning, m_bFogTuning);
    m_bRebuild = false;
    CompileEffect();
}

// S scales by the projection scale, T moves by the projection shift (y negated).
void CWaterfallPond::PrepareMatrices(D3DXMATRIX& scale, D3DXMATRIX& shift) const
{
    D3DXMatrixScaling(&scale, m_ProjectionScale.x, m_ProjectionScale.y, m_ProjectionScale.z);
    D3DXMatrixTranslation(&shift, m_ProjectionShift.x, -m_ProjectionShift.y, m_ProjectionShift.z);
}

void CWaterfallPond::RenderReflectionDepthPass(const D3DXMATRIX& scale)
{
    IDirect3DDevice9* device = m_pDeviceManager->GetDevice();
    m_pCamera->SetMirrorMode(true);
    m_pCamera->Apply(device);
    m_MatrixWorldViewProjection = m_pCamera->GetViewMatrix() * m_pCamera->GetProjectionMatrix() * scale;
    RenderReflectionDepthTexture();
    m_pCamera->SetMirrorMode(false);
    m_pCamera->Apply(device);
}

HRESULT CWaterfallPond::Render()
{
    if (m_pDeviceManager == nullptr)
        m_pDeviceManager = CDeviceManager::GetInstance();
    if (m_bRebuild)
        Build();
    // Every matrix of the frame comes from the camera: without one there is nothing to draw.
    if (m_pCamera == nullptr)
        return S_OK;
    IDirect3DDevice9* device = m_pDeviceManager->GetDevice();
    m_pDeviceManager->SetTransform(D3DTS_WORLD, &m_MatrixWorld);
    D3DXMATRIX scale, shift;
    PrepareMatrices(scale, shift);
    if (m_bUseReflectionDepth)
        RenderReflectionDepthPass(scale);

    m_pCamera->Apply(device);
    const D3DXMATRIX viewProjection = m_pCamera->GetViewMatrix() * m_pCamera->GetProjectionMatrix();
    D3DXMatrixIdentity(&m_MatrixWorld);
    m_MatrixWorldView = m_pCamera->GetViewMatrix();
    m_MatrixWorldViewProjection = viewProjection * shift * scale;
    RenderDepthTexture();
    m_MatrixWorldViewProjection = viewProjection;

    UpdateFrameParameters();
    if (m_pEffect == nullptr)
        return S_OK;
    ApplyStencilStates();
    DrawPasses();
    return S_OK;
}

void CWaterfallPond::ApplyStencilStates()
{
    if (m_pDeviceManager->GetRenderState(D3DRS_STENCILENABLE) == 0)
        return;
    m_pDeviceManager->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_GREATER);
    m_pDeviceManager->SetRenderState(D3DRS_STENCILREF, kWaterStencilRef);
    m_pDeviceManager->SetRenderState(D3DRS_STENCILMASK, kWaterStencilMask);
    m_pDeviceManager->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
}

void CWaterfallPond::DrawPasses()
{
    // The FVF and the unbound vertex shader go through the manager's binding cache, so
    // that the cache holds what the effect's End puts back.
    m_pDeviceManager->SetFVF(m_WaterSurface.GetFVF());
    m_pDeviceManager->SetVertexShader(nullptr);
    UINT passes = 0;
    if (FAILED(m_pEffect->Begin(&passes, 0)))
        return;
    for (UINT pass = 0; pass < passes; ++pass) {
        if (FAILED(m_pEffect->BeginPass(pass)))
            continue;
        m_WaterSurface.Draw();
        m_pEffect->EndPass();
    }
    m_pEffect->End();
}
