// State setters and getters of the reference device: plain stores into the flat
// arrays of D3D9DeviceState after a range check. They allocate nothing (a light
// index beyond the highest one set so far grows the light list once).
#include "Platform/D3D9/D3D9Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

// Plain row-by-column product a * b. The result is a separate matrix, so an argument may be the
// very matrix the caller then assigns to.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX result{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[row][k] * b.m[k][column];
            result.m[row][column] = sum;
        }
    return result;
}

// Gate for SetLight: checks just the fields that the light's type uses. The >= comparisons also
// fail for NaN, so a NaN range or attenuation is refused.
bool ValidLight(const D3DLIGHT9& light)
{
    const auto zeroVector = [](const D3DVECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
    switch (light.Type) {
    case D3DLIGHT_DIRECTIONAL:
        // A directional light needs a direction; its range and attenuation are not looked at.
        return !zeroVector(light.Direction);
    case D3DLIGHT_POINT:
        return light.Range >= 0.0f && light.Attenuation0 >= 0.0f && light.Attenuation1 >= 0.0f &&
               light.Attenuation2 >= 0.0f;
    case D3DLIGHT_SPOT:
        // The inner cone Theta may not be wider than the outer cone Phi: 0.5 and 1.0 pass, 1.0 and
        // 0.5 do not. Equal angles pass.
        return !zeroVector(light.Direction) && light.Range >= 0.0f && light.Theta >= 0.0f &&
               light.Phi >= light.Theta && light.Attenuation0 >= 0.0f && light.Attenuation1 >= 0.0f &&
               light.Attenuation2 >= 0.0f;
    default:
        // A zero-filled structure ends here too, since 0 is not a light type.
        return false;
    }
}

// The light LightEnable gives an index that was never set: white, directional,
// pointing along +z.
D3DLIGHT9 DefaultLight()
{
    // Fields not set below, among them specular, ambient, range and attenuation, stay 0.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

// Shared by the setters whose store is a fixed array. start and count are in registers, and
// components turns them into elements: 4 for vectors, 1 for booleans. N is the store's size in
// elements, so the limit follows from the array passed in.
template <typename T, size_t N>
HRESULT CopyConstants(std::array<T, N>& store, UINT start, const T* data, UINT count, UINT components)
{
    const size_t first = static_cast<size_t>(start) * components;
    const size_t size = static_cast<size_t>(count) * components;
    // first > N must be tested before N - first, which would otherwise wrap to a huge number. With
    // the 896 pixel shader floats, start 220 and count 4 give first 880 and size 16, which just
    // fits; count 5 needs 20 and is refused. A count of 0 at start 224 passes and copies nothing.
    if (data == nullptr || first > N || size > N - first)
        return D3DERR_INVALIDCALL;
    std::copy_n(data, size, store.begin() + static_cast<std::ptrdiff_t>(first));
    return D3D_OK;
}

// Mirror of CopyConstants with the same limits. The range is checked before the copy, so a refused
// read leaves the caller's buffer untouched.
template <typename T, size_t N>
HRESULT ReadConstants(const std::array<T, N>& store, UINT start, T* data, UINT count, UINT components)
{
    const size_t first = static_cast<size_t>(start) * components;
    const size_t size = static_cast<size_t>(count) * components;
    if (data == nullptr || first > N || size > N - first)
        return D3DERR_INVALIDCALL;
    std::copy_n(store.begin() + static_cast<std::ptrdiff_t>(first), size, data);
    return D3D_OK;
}

} // namespace

HRESULT ReferenceDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // The hook runs before the arguments are checked, and a non-zero result from it is returned at
    // once with the state unchanged. The other methods that call Enter follow the same order.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetRenderState, this, State, Value))
        return hr;
    // Checks only that the index fits the array. Unassigned numbers below 210 are stored like the
    // rest, and the value itself is not examined.
    if (State >= D3D9DeviceState::kRenderStates)
        return D3DERR_INVALIDCALL;
    m_state.renderStates[State] = Value;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetRenderState, this, State))
        return hr;
    // The output is written only after both tests pass, so on failure the caller's variable keeps
    // its old value.
    if (State >= D3D9DeviceState::kRenderStates || pValue == nullptr)
        return D3DERR_INVALIDCALL;
    *pValue = m_state.renderStates[State];
    return D3D_OK;
}

HRESULT ReferenceDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetTextureStageState, this, Stage, Type, Value))
        return hr;
    // Both indices need their own check, since the store is an array of 8 stages with 33 entries
    // each.
    if (Stage >= D3D9DeviceState::kTextureStages || Type >= D3D9DeviceState::kStageStates)
        return D3DERR_INVALIDCALL;
    m_state.stageStates[Stage][Type] = Value;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetTextureStageState, this, Stage, Type))
        return hr;
    if (Stage >= D3D9DeviceState::kTextureStages || Type >= D3D9DeviceState::kStageStates ||
        pValue == nullptr)
        return D3DERR_INVALIDCALL;
    *pValue = m_state.stageStates[Stage][Type];
    return D3D_OK;
}

HRESULT ReferenceDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetSamplerState, this, Sampler, Type, Value))
        return hr;
    // The sampler number cannot index the array directly: D3DVERTEXTEXTURESAMPLER0 is 257 but its
    // row is 17. Numbers between the two groups give -1 and are refused below.
    const int slot = SamplerSlot(Sampler);
    if (slot < 0 || Type >= D3D9DeviceState::kSamplerStates)
        return D3DERR_INVALIDCALL;
    m_state.samplerStates[slot][Type] = Value;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetSamplerState, this, Sampler, Type))
        return hr;
    // Uses the same mapping as the setter, so a value is read back from the row it was written to.
    const int slot = SamplerSlot(Sampler);
    if (slot < 0 || Type >= D3D9DeviceState::kSamplerStates || pValue == nullptr)
        return D3DERR_INVALIDCALL;
    *pValue = m_state.samplerStates[slot][Type];
    return D3D_OK;
}

HRESULT ReferenceDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    // The hook receives the pointer before the null check, so it can be handed null.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetTransform, this, State, pMatrix))
        return hr;
    // World matrix n has number 256 + n, so the limit of 512 admits world matrices 0 to 255.
    if (State >= D3D9DeviceState::kTransforms || pMatrix == nullptr)
        return D3DERR_INVALIDCALL;
    // Stores a copy, so the caller may change or free its matrix afterwards.
    m_state.transforms[State] = *pMatrix;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetTransform, this, State))
        return hr;
    if (State >= D3D9DeviceState::kTransforms || pMatrix == nullptr)
        return D3DERR_INVALIDCALL;
    *pMatrix = m_state.transforms[State];
    return D3D_OK;
}

// The new transform is the given matrix times the current one.
HRESULT ReferenceDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::MultiplyTransform, this, State, pMatrix))
        return hr;
    if (State >= D3D9DeviceState::kTransforms || pMatrix == nullptr)
        return D3DERR_INVALIDCALL;
    // Direct3D multiplies row vectors from the left, so the given matrix takes effect before the
    // current one: a scale multiplied onto a stored translation scales first, then translates.
    // Swapping the arguments would reverse that.
    m_state.transforms[State] = Multiply(*pMatrix, m_state.transforms[State]);
    return D3D_OK;
}

HRESULT ReferenceDevice::SetViewport(const D3DVIEWPORT9* pViewport)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetViewport, this, pViewport))
        return hr;
    // The rectangle is checked against render target 0, so without one no viewport can be
    // accepted.
    if (pViewport == nullptr || !m_renderTargets[0])
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& target = m_renderTargets[0]->Desc();
    const D3DVIEWPORT9& v = *pViewport;
    // X and Y are tested first so that the subtractions cannot wrap. On a target 640 wide, X 600
    // with width 40 fits and width 41 does not. The depth tests are written as negated ranges so
    // that NaN fails them as well. MinZ and MaxZ are not compared with each other, so a reversed
    // depth range is accepted.
    if (v.Width == 0 || v.Height == 0 || v.X >= target.Width || v.Y >= target.Height ||
        v.Width > target.Width - v.X || v.Height > target.Height - v.Y ||
        !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) || !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    m_state.viewport = v;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetViewport(D3DVIEWPORT9* pViewport)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetViewport, this))
        return hr;
    if (pViewport == nullptr)
        return D3DERR_INVALIDCALL;
    *pViewport = m_state.viewport;
    return D3D_OK;
}

HRESULT ReferenceDevice::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetMaterial, this, pMaterial))
        return hr;
    if (pMaterial == nullptr)
        return D3DERR_INVALIDCALL;
    // The colours and power are stored as given, without a range check.
    m_state.material = *pMaterial;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetMaterial(D3DMATERIAL9* pMaterial)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetMaterial, this))
        return hr;
    if (pMaterial == nullptr)
        return D3DERR_INVALIDCALL;
    *pMaterial = m_state.material;
    return D3D_OK;
}

HRESULT ReferenceDevice::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetLight, this, Index, pLight))
        return hr;
    // Validation comes before the list grows, so a refused light leaves its size unchanged.
    if (pLight == nullptr || !ValidLight(*pLight))
        return D3DERR_INVALIDCALL;
    // New entries start undefined and disabled. Setting light 5 on an empty list creates six
    // entries, of which 0 to 4 stay undefined.
    if (Index >= m_state.lights.size())
        m_state.lights.resize(static_cast<size_t>(Index) + 1);
    // The enabled flag is left alone: replacing a light that is on keeps it on, and a new one
    // stays off until LightEnable.
    m_state.lights[Index].defined = true;
    m_state.lights[Index].light = *pLight;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetLight, this, Index))
        return hr;
    // An index inside the list can still be a gap left by growth, so the size check alone is not
    // enough.
    if (pLight == nullptr || Index >= m_state.lights.size() || !m_state.lights[Index].defined)
        return D3DERR_INVALIDCALL;
    *pLight = m_state.lights[Index].light;
    return D3D_OK;
}

HRESULT ReferenceDevice::LightEnable(DWORD Index, BOOL Enable)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::LightEnable, this, Index, Enable))
        return hr;
    // Grows the list for disabling too, so LightEnable with FALSE on an unused index also creates
    // and defines a light.
    if (Index >= m_state.lights.size())
        m_state.lights.resize(static_cast<size_t>(Index) + 1);
    // Taken after the resize, which may move the entries and would leave an earlier reference
    // dangling.
    D3D9DeviceState::Light& slot = m_state.lights[Index];
    // A light already given by SetLight keeps its values; only an undefined one gets the default.
    if (!slot.defined) {
        slot.defined = true;
        slot.light = DefaultLight();
    }
    // Folds non-zero values to TRUE, so GetLightEnable reports exactly TRUE or FALSE.
    slot.enabled = Enable ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetLightEnable(DWORD Index, BOOL* pEnable)
{
    // Answers without calling the hooks. The tests run left to right, so the entry is read only
    // once the index is known to exist.
    if (pEnable == nullptr || Index >= m_state.lights.size() || !m_state.lights[Index].defined)
        return D3DERR_INVALIDCALL;
    *pEnable = m_state.lights[Index].enabled;
    return D3D_OK;
}

HRESULT ReferenceDevice::SetClipPlane(DWORD Index, const float* pPlane)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetClipPlane, this, Index, pPlane))
        return hr;
    // Two limits apply: the count the device's capabilities announce, and the size of the array,
    // which protects the store should the announced count be larger.
    if (pPlane == nullptr || Index >= m_caps.MaxUserClipPlanes || Index >= D3D9DeviceState::kClipPlanes)
        return D3DERR_INVALIDCALL;
    // Copies the four plane coefficients; the pointer must therefore refer to at least four
    // floats.
    std::copy_n(pPlane, 4, m_state.clipPlanes[Index].begin());
    return D3D_OK;
}

HRESULT ReferenceDevice::GetClipPlane(DWORD Index, float* pPlane)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetClipPlane, this, Index))
        return hr;
    if (pPlane == nullptr || Index >= m_caps.MaxUserClipPlanes || Index >= D3D9DeviceState::kClipPlanes)
        return D3DERR_INVALIDCALL;
    std::copy_n(m_state.clipPlanes[Index].begin(), 4, pPlane);
    return D3D_OK;
}

HRESULT ReferenceDevice::SetClipStatus(const D3DCLIPSTATUS9* pClipStatus)
{
    if (pClipStatus == nullptr)
        return D3DERR_INVALIDCALL;
    // The status is only stored for GetClipStatus to return; nothing here computes it.
    m_state.clipStatus = *pClipStatus;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetClipStatus(D3DCLIPSTATUS9* pClipStatus)
{
    if (pClipStatus == nullptr)
        return D3DERR_INVALIDCALL;
    *pClipStatus = m_state.clipStatus;
    return D3D_OK;
}

HRESULT ReferenceDevice::SetScissorRect(const RECT* pRect)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetScissorRect, this, pRect))
        return hr;
    // Refuses reversed edges only. An empty rectangle with equal edges is accepted, and the render
    // target's size is not consulted.
    if (pRect == nullptr || pRect->left > pRect->right || pRect->top > pRect->bottom)
        return D3DERR_INVALIDCALL;
    m_state.scissorRect = *pRect;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetScissorRect(RECT* pRect)
{
    if (pRect == nullptr)
        return D3DERR_INVALIDCALL;
    *pRect = m_state.scissorRect;
    return D3D_OK;
}

// Switching is allowed only on a device created with mixed vertex processing.
HRESULT ReferenceDevice::SetSoftwareVertexProcessing(BOOL bSoftware)
{
    if ((m_creation.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) == 0)
        return D3DERR_INVALIDCALL;
    // Stored as exactly TRUE or FALSE, whatever non-zero value the caller passes.
    m_state.softwareVertexProcessing = bSoftware ? TRUE : FALSE;
    return D3D_OK;
}

BOOL ReferenceDevice::GetSoftwareVertexProcessing()
{
    return m_state.softwareVertexProcessing;
}

HRESULT ReferenceDevice::SetNPatchMode(float nSegments)
{
    // Zero is accepted, which is also the initial value and means N-patches are off.
    if (nSegments < 0.0f)
        return D3DERR_INVALIDCALL;
    m_state.nPatchMode = nSegments;
    return D3D_OK;
}

float ReferenceDevice::GetNPatchMode()
{
    return m_state.nPatchMode;
}

// --- Shader constants ------------------------------------------------------------------------

HRESULT ReferenceDevice::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                                  UINT Vector4fCount)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetVertexShaderConstantF, this, StartRegister,
                                                    pConstantData, Vector4fCount))
        return hr;
    // These constants live in a vector whose length depends on the device, so the limit comes from
    // VertexShaderFloatLimit and not from an array size as in CopyConstants. The vector must hold
    // at least four floats for each register under that limit, or the copy below would run past
    // its end.
    if (pConstantData == nullptr ||
        !ShaderConstantRange(StartRegister, Vector4fCount, VertexShaderFloatLimit()))
        return D3DERR_INVALIDCALL;
    // A register is four floats, so register 10 starts at element 40 and a count of 2 fills
    // elements 40 to 47.
    std::copy_n(pConstantData, static_cast<size_t>(Vector4fCount) * 4,
                m_state.vertexShaderFloats.begin() + static_cast<std::ptrdiff_t>(StartRegister) * 4);
    return D3D_OK;
}

HRESULT ReferenceDevice::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData,
                                                  UINT Vector4fCount)
{
    // Like the other constant getters, this one does not call the hooks. The range test matches
    // the setter's, so what can be written can be read back.
    if (pConstantData == nullptr ||
        !ShaderConstantRange(StartRegister, Vector4fCount, VertexShaderFloatLimit()))
        return D3DERR_INVALIDCALL;
    std::copy_n(m_state.vertexShaderFloats.begin() + static_cast<std::ptrdiff_t>(StartRegister) * 4,
                static_cast<size_t>(Vector4fCount) * 4, pConstantData);
    return D3D_OK;
}

HRESULT ReferenceDevice::SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData,
                                                  UINT Vector4iCount)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetVertexShaderConstantI, this, StartRegister,
                                                    pConstantData, Vector4iCount))
        return hr;
    // The store has 16 registers of 4 integers. Register 15 with count 1 starts at element 60 and
    // fills the last four; count 2 is refused as a whole, with nothing copied.
    return CopyConstants(m_state.vertexShaderInts, StartRegister, pConstantData, Vector4iCount, 4);
}

HRESULT ReferenceDevice::GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return ReadConstants(m_state.vertexShaderInts, StartRegister, pConstantData, Vector4iCount, 4);
}

HRESULT ReferenceDevice::SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData,
                                                  UINT BoolCount)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetVertexShaderConstantB, this, StartRegister,
                                                    pConstantData, BoolCount))
        return hr;
    // One element per register here, so start and count are used unscaled. The values are kept as
    // passed, not folded to TRUE or FALSE.
    return CopyConstants(m_state.vertexShaderBools, StartRegister, pConstantData, BoolCount, 1);
}

HRESULT ReferenceDevice::GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount)
{
    return ReadConstants(m_state.vertexShaderBools, StartRegister, pConstantData, BoolCount, 1);
}

HRESULT ReferenceDevice::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                                 UINT Vector4fCount)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetPixelShaderConstantF, this, StartRegister,
                                                    pConstantData, Vector4fCount))
        return hr;
    // The register count is fixed at 224 by the array, so this goes through CopyConstants where
    // the vertex shader floats need their own check.
    return CopyConstants(m_state.pixelShaderFloats, StartRegister, pConstantData, Vector4fCount, 4);
}

HRESULT ReferenceDevice::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    // The buffer must have room for four floats per register asked for; its size cannot be checked
    // here.
    return ReadConstants(m_state.pixelShaderFloats, StartRegister, pConstantData, Vector4fCount, 4);
}

HRESULT ReferenceDevice::SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData,
                                                 UINT Vector4iCount)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetPixelShaderConstantI, this, StartRegister,
                                                    pConstantData, Vector4iCount))
        return hr;
    // Pixel and vertex shader constants have separate stores, so writing register 0 here leaves
    // the vertex shader's register 0 as it was.
    return CopyConstants(m_state.pixelShaderInts, StartRegister, pConstantData, Vector4iCount, 4);
}

HRESULT ReferenceDevice::GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return ReadConstants(m_state.pixelShaderInts, StartRegister, pConstantData, Vector4iCount, 4);
}

HRESULT ReferenceDevice::SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData,
                                                 UINT BoolCount)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetPixelShaderConstantB, this, StartRegister,
                                                    pConstantData, BoolCount))
        return hr;
    // Passing 4 components here would be wrong: register 4 would map to element 16, already past
    // the 16 booleans.
    return CopyConstants(m_state.pixelShaderBools, StartRegister, pConstantData, BoolCount, 1);
}

HRESULT ReferenceDevice::GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount)
{
    // The component count must match the setter's, or a register would be read from a different
    // element than it was written to.
    return ReadConstants(m_state.pixelShaderBools, StartRegister, pConstantData, BoolCount, 1);
}

} // namespace Platform
