// The pond's frame: the build before a compile, the matrices, the depth passes and the
// water surface drawn once per effect pass.
#include "Nature/WaterfallPond.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"

namespace {

// The water covers only pixels whose stencil value is below this reference.
constexpr DWORD kWaterStencilRef = 1;
constexpr DWORD kWaterStencilMask = 0xFF;

} // namespace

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
    CreateFrothMaterial();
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
    if (!m_pEffect)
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
