// The pond's life: construction, set-up and the notifications of the device and the
// effect manager.
#include "Nature/WaterfallPond.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <algorithm>

CWaterfallPond::CWaterfallPond() : m_Timer(1.0f, 0.0, GetGlobalTimer())
{
    // A default-constructed D3DXMATRIX has undefined contents, so the matrices are given a defined
    // start.
    D3DXMatrixIdentity(&m_MatrixWorldViewProjection);
    D3DXMatrixIdentity(&m_MatrixWorld);
    D3DXMatrixIdentity(&m_MatrixWorldView);
}

CWaterfallPond::~CWaterfallPond()
{
    // Handlers registered for this pond must go before it does, or a later tuning change would
    // call into a destroyed object. The pointer is null if no tuning was attached.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    // The shift's handlers are registered under the member's address, so the removal above does
    // not cover them.
    if (m_pProjectionShiftTuning != nullptr)
        m_pProjectionShiftTuning->RemoveHandlersOf(&m_ProjectionShift);
    m_WaterSurface.Release();
    ReleaseEffect();
}

void CWaterfallPond::ReleaseEffect()
{
    m_pEffect.Reset();
    // The handles are cleared together with the effect, so none obtained from the old one is used
    // with its successor.
    m_Handles.fill(nullptr);
}

// --- set-up ------------------------------------------------------------------------------

void CWaterfallPond::SetWaterObject(GeomObject* object)
{
    if (object == nullptr)
        return;
    // The result is not examined: without a device there is no surface to draw, but the position
    // and the clip plane are still updated.
    m_WaterSurface.Build(*object);
    m_WaterPosition = m_WaterSurface.GetPosition();
    ComputeClipPlane();
}

void CWaterfallPond::SetDepthTextureSize(uint32_t width, uint32_t height)
{
    // Only stored here; a texture that already exists keeps its size until the matching Init call
    // runs again.
    m_DepthTextureWidth = width;
    m_DepthTextureHeight = height;
}

HRESULT CWaterfallPond::InitDepthTexture()
{
    if (!m_bDepthPass)
        return E_FAIL;
    const HRESULT hr = m_DepthTarget.Init(CDeviceManager::GetInstance()->GetDevice(), true,
                                          m_DepthTextureWidth, m_DepthTextureHeight, kDepthFormat);
    // A failure switches the pass off, so further calls return E_FAIL at once until the flag is
    // set again, as SetOptions can do.
    if (FAILED(hr))
        m_bDepthPass = false;
    return hr;
}

HRESULT CWaterfallPond::InitReflectionDepthTexture()
{
    if (!m_bUseReflectionDepth)
        return E_FAIL;
    // Uses the same size and format as the depth texture, but has its own flag, so either can fail
    // without disabling the other.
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
    // Turning refraction off also turns the depth pass off, but turning it on does not bring the
    // pass back. Call order matters: a later SetOptions can enable the pass again.
    m_bUseRefraction = use;
    if (!use)
        m_bDepthPass = false;
}

void CWaterfallPond::EnableSpecularLight()
{
    m_bSpecularLight = true;
    // Only requests the rebuild; nothing is rebuilt in this call.
    m_bRebuild = true;
}

void CWaterfallPond::RemoveDepthObject(GeomObject* object)
{
    // Removes the first matching entry without deleting the object; an object that is not listed
    // is ignored.
    const auto found = std::find(m_DepthObjects.begin(), m_DepthObjects.end(), object);
    if (found != m_DepthObjects.end())
        m_DepthObjects.erase(found);
}

IDirect3DTexture9* CWaterfallPond::GetReflectionDepthTexture()
{
    return m_ReflectionDepthTarget.IsInitialised() ? m_ReflectionDepthTarget.GetTexture() : nullptr;
}

// --- notifications --------------------------------------------------------------------------

void CWaterfallPond::OnLostDevice()
{
    ReleaseEffect();
    // The effect is gone now, so the flag records that it has to be made again.
    m_bRebuild = true;
}

void CWaterfallPond::OnEffectUpdated(const std::shared_ptr<Effect>& effect)
{
    // Updates of effects with other names are ignored, and the null test keeps GetName from being
    // called on nothing.
    if (effect != nullptr && effect->GetName() == kDepthEffectName)
        SetupDepthEffect();
}
