// CDeviceManager: cached transforms, the near-plane adjustment, light slots and user
// clip plane 0.
#include "Engine/Graphics/DeviceManager.h"

#include "Platform/D3DX9Math.h"

#include "Engine/Utils/ComReference.h"
#include <cmath>
#include <cstring>

namespace {

// Position of a transform type in the cache; the last entry is the scratch matrix
// that every other type shares.
size_t TransformIndex(D3DTRANSFORMSTATETYPE type)
{
    // The switch works on the plain DWORD because the D3DTS_WORLD values are macros that cast
    // numbers from 256 up, not named enumerators.
    switch (static_cast<DWORD>(type)) {
    case D3DTS_VIEW:
        return 0;
    case D3DTS_WORLD:
        return 1;
    case D3DTS_PROJECTION:
        return 2;
    case D3DTS_WORLD1:
        return 3;
    case D3DTS_WORLD2:
        return 4;
    case D3DTS_WORLD3:
        return 5;
    default:
        break;
    }
    // The eight texture transforms take positions 6 to 13: D3DTS_TEXTURE3 is 19 and D3DTS_TEXTURE0
    // is 16, which gives 6 + 3 = 9.
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
        return 6 + (type - D3DTS_TEXTURE0);
    return 14;
}

D3DXMATRIX ToD3DX(const D3DMATRIX& matrix)
{
    D3DXMATRIX result;
    std::memcpy(&result, &matrix, sizeof(D3DMATRIX));
    return result;
}

} // namespace

// Returns a pointer into the cache, not a copy. Writing through it reaches neither the device nor
// the clip plane flag; SetTransform does both.
D3DMATRIX* CDeviceManager::GetTransform(D3DTRANSFORMSTATETYPE type)
{
    return &m_Transforms[TransformIndex(type)];
}

void CDeviceManager::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    D3DMATRIX* cached = GetTransform(type);
    // SetNearPlaneFactor passes the cached matrix itself, which needs no copy.
    if (cached != matrix)
        *cached = *matrix;

    // The test on _33 guards the division by it below.
    if (type == D3DTS_PROJECTION && m_NearPlaneFactor > kEpsilon && std::fabs(matrix->_33) > kEpsilon) {
        // Read the perspective back from the left-handed projection and push its
        // near plane out by the factor.
        const float zFar = matrix->_43 / (1.0f - matrix->_33);
        // _22 is the cotangent of half the vertical field of view, so a value of 1 reads back as
        // 90 degrees.
        const float fieldOfView = 2.0f * std::atan(1.0f / matrix->_22);
        const float aspect = matrix->_22 / matrix->_11;
        // With _33 = 1.01 and _43 = -1.01, zFar comes out as 101 and zNear as 1; a factor of 0.5
        // then moves the near plane to 1.5.
        const float zNear = (1.0f - 1.0f / matrix->_33) * zFar;
        D3DXMATRIX adjusted;
        D3DXMatrixPerspectiveFovLH(&adjusted, fieldOfView, aspect, zNear * (1.0f + m_NearPlaneFactor), zFar);
        // Only the device gets the adjusted matrix. The cache keeps the caller's projection, so
        // repeated calls do not push the near plane out further each time.
        m_pDevice->SetTransform(type, &adjusted);
        m_bRetransformClipPlane = true;
        return;
    }

    m_pDevice->SetTransform(type, cached);
    if (type == D3DTS_VIEW || type == D3DTS_PROJECTION)
        m_bRetransformClipPlane = true;
}

void CDeviceManager::SetNearPlaneFactor(float factor)
{
    if (std::fabs(m_NearPlaneFactor - factor) > kEpsilon) {
        m_NearPlaneFactor = factor;
        // Sends the cached projection again under the new factor; a factor of zero restores the
        // unadjusted matrix on the device.
        SetTransform(D3DTS_PROJECTION, GetTransform(D3DTS_PROJECTION));
    }
}

HRESULT CDeviceManager::LightEnable(DWORD index, BOOL enable)
{
    LightSlot& slot = m_Lights[index];
    // Skipping an unchanged state also keeps m_EnabledLightCount right, since it must move only on
    // a real switch.
    if (slot.enabled == enable)
        return S_OK;
    const HRESULT hr = m_pDevice->LightEnable(index, enable);
    if (FAILED(hr))
        return hr;
    slot.enabled = enable;
    if (enable)
        ++m_EnabledLightCount;
    else
        --m_EnabledLightCount;
    return hr;
}

HRESULT CDeviceManager::SetLight(DWORD index, const D3DLIGHT9* light)
{
    const HRESULT hr = m_pDevice->SetLight(index, light);
    // The cache follows the device only when it accepts the light.
    if (SUCCEEDED(hr))
        m_Lights[index].light = *light;
    return hr;
}

HRESULT CDeviceManager::GetLight(DWORD index, D3DLIGHT9* light) const
{
    *light = m_Lights[index].light;
    // The light is copied out even for a disabled slot; E_FAIL reports only that it is off.
    return m_Lights[index].enabled ? S_OK : E_FAIL;
}

void CDeviceManager::SetClipPlane(const float* plane)
{
    std::memcpy(m_WorldClipPlane.data(), plane, sizeof(m_WorldClipPlane));
    m_bRetransformClipPlane = true;
    m_pDevice->SetClipPlane(0, m_WorldClipPlane.data());
}

bool CDeviceManager::IsClipPlaneEnabled() const
{
    // Bit 0 of the mask stands for plane 0, so a mask of 2 counts as disabled here.
    return (GetRenderState(D3DRS_CLIPPLANEENABLE) & 1) != 0;
}

bool CDeviceManager::TransformClipPlane()
{
    if (!m_bRetransformClipPlane)
        return false;
    m_ClipSpacePlane = m_WorldClipPlane;
    const D3DXMATRIX view = ToD3DX(*GetTransform(D3DTS_VIEW));
    const D3DXMATRIX projection = ToD3DX(*GetTransform(D3DTS_PROJECTION));
    D3DXMATRIX viewProjection, inverse, inverseTransposed;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    // Planes transform by the inverse transpose of the matrix that transforms points, and
    // D3DXPlaneTransform expects to be given that matrix.
    D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
    D3DXMatrixTranspose(&inverseTransposed, &inverse);
    const D3DXPLANE world(m_WorldClipPlane[0], m_WorldClipPlane[1], m_WorldClipPlane[2], m_WorldClipPlane[3]);
    D3DXPLANE clip;
    D3DXPlaneTransform(&clip, &world, &inverseTransposed);
    m_ClipSpacePlane = {clip.a, clip.b, clip.c, clip.d};
    m_bRetransformClipPlane = false;
    return true;
}

// Direct3D 9 takes user clip planes in world space for fixed-function vertices and in clip space
// under a vertex shader, so the bound shader picks the form. True means the device has just
// changed from world to clip form.
bool CDeviceManager::UpdateClipPlane()
{
    if (!IsClipPlaneEnabled())
        return false;
    ComReference<IDirect3DVertexShader9> shader;
    m_pDevice->GetVertexShader(shader.Receive());
    if (!shader) {
        SetWorldPlaneOnDevice();
        return false;
    }
    // Read before the call below, which clears the flag.
    const bool wasWorldForm = m_bWorldClipPlane;
    SetClipSpacePlaneOnDevice();
    return wasWorldForm;
}

bool CDeviceManager::ApplyClipSpacePlane()
{
    if (!IsClipPlaneEnabled())
        return false;
    const bool wasWorldForm = m_bWorldClipPlane;
    SetClipSpacePlaneOnDevice();
    return wasWorldForm;
}

bool CDeviceManager::ApplyWorldClipPlane()
{
    if (IsClipPlaneEnabled())
        SetWorldPlaneOnDevice();
    return false;
}

void CDeviceManager::SetClipSpacePlaneOnDevice()
{
    // The result is ignored: m_ClipSpacePlane is current afterwards whether or not it had to be
    // recomputed.
    TransformClipPlane();
    m_pDevice->SetClipPlane(0, m_ClipSpacePlane.data());
    m_bWorldClipPlane = false;
}

void CDeviceManager::SetWorldPlaneOnDevice()
{
    m_pDevice->SetClipPlane(0, m_WorldClipPlane.data());
    m_bWorldClipPlane = true;
}
