/*
 * Holds a chain's back buffers and a separate front surface with the last presented frame. Flip
 * moves back buffer 0 to the front, inside the backend if the newest pixels are there and through
 * CPU memory otherwise, then counts the frame and passes the chain to the desktop. FrontBuffer()
 * depends on that count to tell whether there is a frame to show. Present and GetFrontBufferData
 * only consult the test hook and leave the work to the owning device.
 */
#include "Platform/D3D9/D3D9SwapChain.h"

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/Windows/DesktopFrames.h"

#include <cstring>

namespace Platform {

SwapChain::SwapChain(ReferenceDevice* device, const D3DPRESENT_PARAMETERS& params, UINT adapter,
                     bool implicit)
    : DeviceChild(device, implicit ? Kind::Implicit : Kind::Created, true), m_params(params),
      m_adapter(adapter)
{
    Surface::Params backBuffer;
    backBuffer.desc = {params.BackBufferFormat, D3DRTYPE_SURFACE,       D3DUSAGE_RENDERTARGET,
                       D3DPOOL_DEFAULT,         params.MultiSampleType, params.MultiSampleQuality,
                       params.BackBufferWidth,  params.BackBufferHeight};
    backBuffer.lockable = (params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    for (UINT i = 0; i < params.BackBufferCount; ++i)
        m_backBuffers.push_back(
            std::make_unique<Surface>(device, backBuffer, this, static_cast<IDirect3DSwapChain9*>(this)));
    // What the window shows is one sample per pixel: a multisampled frame is resolved.
    Surface::Params front = backBuffer;
    front.desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    front.desc.MultiSampleQuality = 0;
    // Format, size and pool stay those of the back buffers, so both pixel blocks have the same
    // pitch and byte size. The memcpy in Flip relies on this.
    m_front = std::make_unique<Surface>(device, front, this, static_cast<IDirect3DSwapChain9*>(this));
}

HRESULT SwapChain::Present(const RECT*, const RECT*, HWND, const void*, DWORD)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::Present, this))
        return hr;
    return OwningDevice()->PresentSwapChain(*this);
}

HRESULT SwapChain::GetFrontBufferData(IDirect3DSurface9* pDestSurface)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetFrontBufferData, this, pDestSurface))
        return hr;
    return OwningDevice()->CopyFrontBuffer(*this, pDestSurface);
}

HRESULT SwapChain::GetBackBuffer(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetBackBuffer, this, iBackBuffer, Type))
        return hr;
    if (ppBackBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    // The output is already null here, so a bad index or a type other than mono leaves the caller
    // with a null pointer and not a stale one.
    Surface* surface = BackBuffer(iBackBuffer);
    if (surface == nullptr || Type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    return HandOut(surface, ppBackBuffer);
}

HRESULT SwapChain::GetRasterStatus(D3DRASTER_STATUS* pRasterStatus)
{
    if (pRasterStatus == nullptr)
        return D3DERR_INVALIDCALL;
    // No display is scanned out; report the start of the vertical blank.
    *pRasterStatus = {TRUE, 0};
    return D3D_OK;
}

HRESULT SwapChain::GetDisplayMode(D3DDISPLAYMODE* pMode)
{
    if (pMode == nullptr)
        return D3DERR_INVALIDCALL;
    if (m_params.Windowed) {
        *pMode = OwningDevice()->AdapterDisplayMode(m_adapter);
    } else {
        // A refresh rate of 0 in the parameters means the default rate, so a full-screen chain
        // reports 60 in its place.
        const UINT rate = m_params.FullScreen_RefreshRateInHz != 0 ? m_params.FullScreen_RefreshRateInHz : 60;
        *pMode = {m_params.BackBufferWidth, m_params.BackBufferHeight, rate, m_params.BackBufferFormat};
    }
    return D3D_OK;
}

HRESULT SwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (pPresentationParameters == nullptr)
        return D3DERR_INVALIDCALL;
    *pPresentationParameters = m_params;
    return D3D_OK;
}

void SwapChain::Flip()
{
    // Needs at least one back buffer; front() on an empty vector is undefined.
    Surface& back = *m_backBuffers.front();
    const D3DSURFACE_DESC& desc = back.Desc();
    const RECT whole{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    // A frame the backend drew stays there; one the CPU holds is copied in memory.
    if (!back.BackendNewer() ||
        !OwningDevice()->Backend().StretchRect(back, whole, *m_front, whole, D3DTEXF_NONE)) {
        const PixelMemory& drawn = back.Pixels();
        PixelMemory& shown = m_front->WritablePixels();
        std::memcpy(shown.bytes.get(), drawn.bytes.get(), drawn.Size());
    }
    // Must rise before the desktop call: at count 0 FrontBuffer() returns the empty memory, so the
    // first frame would not be seen through it.
    ++m_presentCount;
    PutFrameOnDesktop(*OwningDevice(), *this);
}

const PixelMemory& SwapChain::FrontBuffer() const
{
    // Static because a reference to it is returned. It has zero size and null bytes, so callers
    // must check for that before reading rows.
    static const PixelMemory nothingPresented;
    return m_presentCount == 0 ? nothingPresented : m_front->Pixels();
}

} // namespace Platform
