// What the reference device has bound: textures, streams, indices, vertex input,
// shaders, render targets and depth surface; scenes and ValidateDevice.
#include "Platform/D3D9/D3D9Device.h"

#include "Platform/D3D9/D3D9Fvf.h"
#include "Platform/D3D9/D3D9StageValidation.h"

namespace Platform {

namespace {

// Objects bound to a device must have been made by it.
template <typename T> bool MadeBy(const T* object, const ReferenceDevice* device)
{
    // Null passes, so the same test serves setters that unbind with a null pointer.
    return object == nullptr || object->OwningDevice() == device;
}

} // namespace

// Works in three steps: map the stage to a slot, check the texture, then replace both halves of
// the slot. Nothing is stored until the checks have passed.
HRESULT ReferenceDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    // The hook sees the call before any validation. Any nonzero result from it, not only a failure
    // code, is returned at once and the device state stays untouched; the other hooked calls here
    // follow the same pattern.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetTexture, this, Stage, pTexture))
        return hr;
    // Stage numbers are not array indices: SamplerSlot translates them, and a negative result
    // means the stage has no slot.
    const int slot = SamplerSlot(Stage);
    if (slot < 0)
        return D3DERR_INVALIDCALL;
    // Binding the same texture again, or null to an empty slot, ends here without touching any
    // reference count.
    if (m_textures[slot] == pTexture)
        return D3D_OK;
    // Gives null for a pointer that is not one of this layer's textures, which is why a non-null
    // pTexture is tested against it below.
    TextureBase* texture = ToTextureBase(pTexture);
    if (pTexture != nullptr) {
        // Only video-memory textures can be sampled.
        if (texture == nullptr || !MadeBy(texture->AsChild(), this) || texture->Pool() == D3DPOOL_SYSTEMMEM ||
            texture->Pool() == D3DPOOL_SCRATCH)
            return D3DERR_INVALIDCALL;
    }
    // The reference and the raw pointer are replaced as a pair; a raw pointer left behind could
    // outlive its texture.
    m_textureRefs[slot].Reset(texture != nullptr ? texture->AsChild() : nullptr);
    m_textures[slot] = pTexture;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetTexture, this, Stage))
        return hr;
    const int slot = SamplerSlot(Stage);
    if (slot < 0 || ppTexture == nullptr)
        return D3DERR_INVALIDCALL;
    return HandOut(m_textures[slot], ppTexture);
}

HRESULT ReferenceDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                         UINT OffsetInBytes, UINT Stride)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetStreamSource, this, StreamNumber,
                                                    pStreamData, OffsetInBytes, Stride))
        return hr;
    // static_cast makes no run-time check, so a non-null pointer must be one of this layer's
    // vertex buffers. Null stays null and passes MadeBy, which unbinds the stream.
    auto* buffer = static_cast<VertexBuffer*>(pStreamData);
    // kMaxStreams protects the array, while the caps hold the caller to what the device reports.
    if (StreamNumber >= kMaxStreams || StreamNumber >= m_caps.MaxStreams || !MadeBy(buffer, this) ||
        Stride > m_caps.MaxStreamStride)
        return D3DERR_INVALIDCALL;
    // Offset 0 works on a device without stream offsets; only a real offset needs the capability
    // bit.
    if (OffsetInBytes != 0 && (m_caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) == 0)
        return D3DERR_INVALIDCALL;
    StreamBinding& stream = m_streams[StreamNumber];
    stream.buffer.Reset(buffer);
    stream.offset = OffsetInBytes;
    stream.stride = Stride;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                         UINT* pOffsetInBytes, UINT* pStride)
{
    if (StreamNumber >= kMaxStreams || ppStreamData == nullptr || pOffsetInBytes == nullptr ||
        pStride == nullptr)
        return D3DERR_INVALIDCALL;
    // Offset and stride are written even when no buffer is bound.
    const StreamBinding& stream = m_streams[StreamNumber];
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    return HandOut(stream.buffer.Get(), ppStreamData);
}

HRESULT ReferenceDevice::SetStreamSourceFreq(UINT StreamNumber, UINT Setting)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::SetStreamSourceFreq, this, StreamNumber, Setting))
        return hr;
    // Stream 0 may not carry per-instance data; for the other streams the setting is stored as
    // given.
    if (StreamNumber >= kMaxStreams || (StreamNumber == 0 && (Setting & D3DSTREAMSOURCE_INSTANCEDATA) != 0))
        return D3DERR_INVALIDCALL;
    m_state.streamFrequencies[StreamNumber] = Setting;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting)
{
    if (StreamNumber >= kMaxStreams || pSetting == nullptr)
        return D3DERR_INVALIDCALL;
    *pSetting = m_state.streamFrequencies[StreamNumber];
    return D3D_OK;
}

HRESULT ReferenceDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetIndices, this, pIndexData))
        return hr;
    auto* buffer = static_cast<IndexBuffer*>(pIndexData);
    if (!MadeBy(buffer, this))
        return D3DERR_INVALIDCALL;
    m_indices.Reset(buffer);
    return D3D_OK;
}

HRESULT ReferenceDevice::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    // This getter goes straight to HandOut without the test hooks, so a hook cannot see it or make
    // it fail, unlike GetTexture.
    return HandOut(m_indices.Get(), ppIndexData);
}

HRESULT ReferenceDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetVertexDeclaration, this, pDecl))
        return hr;
    auto* declaration = static_cast<VertexDeclaration*>(pDecl);
    if (!MadeBy(declaration, this))
        return D3DERR_INVALIDCALL;
    m_declaration.Reset(declaration);
    // A declaration replaces the FVF code.
    m_state.fvf = 0;
    // Must follow the FVF code to zero, or FvfVertexBytes would still describe the old layout.
    m_fvfVertexBytes = 0;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    return HandOut(m_declaration.Get(), ppDecl);
}

HRESULT ReferenceDevice::SetFVF(DWORD FVF)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetFVF, this, FVF))
        return hr;
    // The code is stored as given, and its vertex size is computed once here so that later readers
    // need not derive it again.
    m_state.fvf = FVF;
    m_fvfVertexBytes = D3DXGetFVFVertexSize(FVF);
    // An FVF code replaces the declaration.
    if (FVF != 0)
        m_declaration.Reset();
    return D3D_OK;
}

HRESULT ReferenceDevice::GetFVF(DWORD* pFVF)
{
    if (pFVF == nullptr)
        return D3DERR_INVALIDCALL;
    *pFVF = m_state.fvf;
    return D3D_OK;
}

HRESULT ReferenceDevice::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetVertexShader, this, pShader))
        return hr;
    auto* shader = static_cast<VertexShader*>(pShader);
    if (!MadeBy(shader, this))
        return D3DERR_INVALIDCALL;
    m_vertexShader.Reset(shader);
    return D3D_OK;
}

HRESULT ReferenceDevice::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    return HandOut(m_vertexShader.Get(), ppShader);
}

HRESULT ReferenceDevice::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetPixelShader, this, pShader))
        return hr;
    auto* shader = static_cast<PixelShader*>(pShader);
    if (!MadeBy(shader, this))
        return D3DERR_INVALIDCALL;
    m_pixelShader.Reset(shader);
    return D3D_OK;
}

HRESULT ReferenceDevice::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    return HandOut(m_pixelShader.Get(), ppShader);
}

HRESULT ReferenceDevice::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::SetRenderTarget, this, RenderTargetIndex, pRenderTarget))
        return hr;
    auto* surface = static_cast<Surface*>(pRenderTarget);
    // Two limits apply: the size of the array and the number of targets the caps report.
    if (RenderTargetIndex >= m_renderTargets.size() || RenderTargetIndex >= m_caps.NumSimultaneousRTs)
        return D3DERR_INVALIDCALL;
    // The first target may not be removed; the viewport code below relies on this when it
    // dereferences surface.
    if (RenderTargetIndex == 0 && surface == nullptr)
        return D3DERR_INVALIDCALL;
    if (surface != nullptr && (!MadeBy(surface, this) || !surface->IsRenderTarget()))
        return D3DERR_INVALIDCALL;
    m_renderTargets[RenderTargetIndex].Reset(surface);
    // A new first target resets the viewport and scissor rectangle to cover it.
    if (RenderTargetIndex == 0) {
        const D3DSURFACE_DESC& desc = surface->Desc();
        // Binding a 640x480 surface gives a viewport of 0, 0, 640, 480 with depth 0 to 1 and a
        // scissor rectangle of 0, 0, 640, 480. This also happens when the same surface is bound
        // again, so a custom viewport must be set after the target.
        m_state.viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
        m_state.scissorRect = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    }
    return D3D_OK;
}

HRESULT ReferenceDevice::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetRenderTarget, this, RenderTargetIndex))
        return hr;
    if (ppRenderTarget == nullptr || RenderTargetIndex >= m_renderTargets.size())
        return D3DERR_INVALIDCALL;
    *ppRenderTarget = nullptr;
    // The output is already null here, so a caller that ignores D3DERR_NOTFOUND does not read a
    // stale pointer.
    if (!m_renderTargets[RenderTargetIndex])
        return D3DERR_NOTFOUND;
    return HandOut(m_renderTargets[RenderTargetIndex].Get(), ppRenderTarget);
}

HRESULT ReferenceDevice::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::SetDepthStencilSurface, this, pNewZStencil))
        return hr;
    auto* surface = static_cast<Surface*>(pNewZStencil);
    // Null skips both tests and unbinds the depth surface.
    if (surface != nullptr && (!MadeBy(surface, this) || !surface->IsDepthStencil()))
        return D3DERR_INVALIDCALL;
    m_depthStencil.Reset(surface);
    return D3D_OK;
}

HRESULT ReferenceDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetDepthStencilSurface, this))
        return hr;
    if (ppZStencilSurface == nullptr)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = nullptr;
    if (!m_depthStencil)
        return D3DERR_NOTFOUND;
    return HandOut(m_depthStencil.Get(), ppZStencilSurface);
}

HRESULT ReferenceDevice::BeginScene()
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::BeginScene, this))
        return hr;
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT ReferenceDevice::EndScene()
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::EndScene, this))
        return hr;
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    // Counted at the end, so a scene that is begun but never ended does not appear in the
    // statistics.
    ++m_stats.scenes;
    return D3D_OK;
}

// Every state combination this device stores is drawn in one pass; without a pixel
// shader the texture stages must fit the device's caps.
HRESULT ReferenceDevice::ValidateDevice(DWORD* pNumPasses)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::ValidateDevice, this))
        return hr;
    if (pNumPasses == nullptr)
        return D3DERR_INVALIDCALL;
    // Lost and NotReset both answer D3DERR_DEVICELOST here.
    if (!Operational())
        return D3DERR_DEVICELOST;
    if (m_pixelShader.Get() == nullptr) {
        // Only the leading slots of m_textures are copied, one per texture stage.
        StageTextures textures{};
        for (UINT stage = 0; stage < textures.size(); ++stage)
            textures[stage] = m_textures[stage];
        // Tests FAILED rather than nonzero, so a success code other than D3D_OK still leads to one
        // pass.
        if (const HRESULT hr = ValidateTextureStages(m_caps, m_state, textures); FAILED(hr))
            return hr;
    }
    *pNumPasses = 1;
    return D3D_OK;
}

} // namespace Platform
