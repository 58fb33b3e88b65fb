// Swap chains, presentation, device loss and Reset of the reference device.
#include "Platform/D3D9/D3D9Device.h"

#include "Platform/D3D9/D3D9Direct3D.h"
#include "Platform/D3D9/D3D9PixelConvert.h"

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

// A ramp that leaves colours unchanged. BuildSwapChains gives one to each head, so a ramp set
// earlier does not survive a Reset.
D3DGAMMARAMP IdentityGammaRamp()
{
    D3DGAMMARAMP ramp{};
    // Multiplying by 257 spreads 0..255 over the whole 16-bit range: 128 becomes 32896 and 255
    // becomes exactly 65535.
    for (UINT i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257);
    return ramp;
}

bool ValidPresentationInterval(UINT interval)
{
    // The intervals are separate bits, but only one may be chosen: ONE combined with TWO gives 3,
    // which matches no case and is refused.
    switch (interval) {
    case D3DPRESENT_INTERVAL_DEFAULT:
    case D3DPRESENT_INTERVAL_ONE:
    case D3DPRESENT_INTERVAL_TWO:
    case D3DPRESENT_INTERVAL_THREE:
    case D3DPRESENT_INTERVAL_FOUR:
    case D3DPRESENT_INTERVAL_IMMEDIATE:
        return true;
    default:
        return false;
    }
}

// The display format that goes with a full-screen back-buffer format.
D3DFORMAT DisplayFormatOf(D3DFORMAT backBufferFormat)
{
    // Display modes carry no alpha, so a back buffer with alpha is matched to the mode that has
    // the same colour bits. CheckPresentParameters looks the mode up with this format and
    // BuildSwapChains enters it with the same one, so the two must agree.
    switch (backBufferFormat) {
    case D3DFMT_A8R8G8B8:
        return D3DFMT_X8R8G8B8;
    case D3DFMT_A1R5G5B5:
        return D3DFMT_X1R5G5B5;
    default:
        return backBufferFormat;
    }
}

} // namespace

// A windowed back buffer of width or height 0 takes the window's client size;
// format UNKNOWN takes the desktop's.
void ReferenceDevice::FillWindowedDefaults(D3DPRESENT_PARAMETERS& params, const D3DDISPLAYMODE& desktop) const
{
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        // The desktop size stands in when no client-size callback is configured.
        UINT width = desktop.Width;
        UINT height = desktop.Height;
        // The same order of preference as in PresentWindow: the chain's own window first, then the
        // focus window.
        const HWND window = params.hDeviceWindow != nullptr ? params.hDeviceWindow : m_creation.hFocusWindow;
        const auto& clientSize = m_direct3D->Config().windowClientSize;
        // A failed callback may have changed the sizes already, so both go back to the desktop's.
        if (clientSize && !clientSize(window, width, height)) {
            width = desktop.Width;
            height = desktop.Height;
        }
        // Each side is filled separately: 800x0 in a 1024x768 client area becomes 800x768. The
        // minimum of 1 keeps a window with an empty client area from giving a back buffer without
        // pixels.
        if (params.BackBufferWidth == 0)
            params.BackBufferWidth = std::max(1u, width);
        if (params.BackBufferHeight == 0)
            params.BackBufferHeight = std::max(1u, height);
    }
    if (params.BackBufferFormat == D3DFMT_UNKNOWN)
        params.BackBufferFormat = desktop.Format;
}

// Fills in the defaults (windowed size and format, back-buffer count) and checks
// the parameters against the adapter.
HRESULT ReferenceDevice::CheckPresentParameters(D3DPRESENT_PARAMETERS& params, UINT adapter) const
{
    const ReferenceAdapterConfig* config = m_direct3D->Adapter(adapter);
    if (config == nullptr)
        return D3DERR_INVALIDCALL;
    // This comes before the swap-effect test, so COPY with a count of 0 passes as COPY with one
    // back buffer.
    if (params.BackBufferCount == 0)
        params.BackBufferCount = 1;
    // The largest allowed count is written back before failing, so a caller whose own structure
    // was passed can read it and try again.
    if (params.BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) {
        params.BackBufferCount = D3DPRESENT_BACK_BUFFERS_MAX;
        return D3DERR_INVALIDCALL;
    }
    if (params.SwapEffect < D3DSWAPEFFECT_DISCARD || params.SwapEffect > D3DSWAPEFFECT_COPY ||
        (params.SwapEffect == D3DSWAPEFFECT_COPY && params.BackBufferCount != 1) ||
        !ValidPresentationInterval(params.PresentationInterval))
        return D3DERR_INVALIDCALL;

    const D3DDISPLAYMODE desktop = config->desktopMode;
    // The defaults go in first because the format check needs a real format instead of UNKNOWN. A
    // refresh rate has no meaning in a window and must be 0. Full screen gets no such defaults:
    // its size and format must already match a mode of the adapter.
    if (params.Windowed) {
        FillWindowedDefaults(params, desktop);
        if (params.FullScreen_RefreshRateInHz != 0 ||
            FAILED(m_direct3D->CheckDeviceType(adapter, m_creation.DeviceType, desktop.Format,
                                               params.BackBufferFormat, TRUE)))
            return D3DERR_INVALIDCALL;
    } else if (!m_direct3D->ModeAvailable(adapter, params.BackBufferWidth, params.BackBufferHeight,
                                          DisplayFormatOf(params.BackBufferFormat))) {
        return D3DERR_INVALIDCALL;
    }
    return CheckSamplingAndDepth(params, adapter, desktop.Format);
}

// Second half of CheckPresentParameters. It expects the back-buffer format to be filled in
// already, since both the multisample and the depth checks are made against it.
HRESULT ReferenceDevice::CheckSamplingAndDepth(const D3DPRESENT_PARAMETERS& params, UINT adapter,
                                               D3DFORMAT displayFormat) const
{
    // Multisampling needs the DISCARD swap effect and a back buffer that cannot be locked. Quality
    // counts from 0, so with 4 levels the values 0 to 3 are valid.
    if (params.MultiSampleType != D3DMULTISAMPLE_NONE) {
        DWORD levels = 0;
        if (params.SwapEffect != D3DSWAPEFFECT_DISCARD ||
            (params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) ||
            FAILED(m_direct3D->CheckDeviceMultiSampleType(adapter, m_creation.DeviceType,
                                                          params.BackBufferFormat, params.Windowed,
                                                          params.MultiSampleType, &levels)) ||
            params.MultiSampleQuality >= levels)
            return D3DERR_INVALIDCALL;
    }
    if (params.EnableAutoDepthStencil &&
        FAILED(m_direct3D->CheckDepthStencilMatch(adapter, m_creation.DeviceType, displayFormat,
                                                  params.BackBufferFormat, params.AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Makes the implicit swap chains (one per head of an adapter-group device) and the
// automatic depth surface, and puts every state to its initial value.
HRESULT ReferenceDevice::BuildSwapChains(D3DPRESENT_PARAMETERS* params)
{
    // The caller must pass one parameter structure per head. An adapter-group device has at least
    // one head even if the caps report 0.
    const UINT heads = (m_creation.BehaviorFlags & D3DCREATE_ADAPTERGROUP_DEVICE)
                           ? std::max(1u, m_caps.NumberOfAdaptersInGroup)
                           : 1;
    // All heads are checked before anything is torn down, so a failure leaves the existing chains
    // as they were. The checks also write the defaults into params, and the code below relies on
    // them.
    for (UINT head = 0; head < heads; ++head)
        if (const HRESULT hr = CheckPresentParameters(params[head], m_creation.AdapterOrdinal + head);
            FAILED(hr))
            return hr;

    // The old display mode is left before the loop enters new ones; doing it afterwards would undo
    // them.
    LeaveFullScreen();
    m_swapChains.clear();
    for (UINT head = 0; head < heads; ++head) {
        const UINT adapter = m_creation.AdapterOrdinal + head;
        const D3DPRESENT_PARAMETERS& chain = params[head];
        m_swapChains.emplace_back();
        // The device holds the chain through its internal count, so the chain stays alive while
        // the application has no reference to it.
        m_swapChains.back().Reset(new SwapChain(this, chain, adapter, true));
        if (!chain.Windowed) {
            // A refresh rate of 0 leaves the choice to the device, which takes 60.
            const UINT rate = chain.FullScreen_RefreshRateInHz != 0 ? chain.FullScreen_RefreshRateInHz : 60;
            m_direct3D->EnterFullScreen(adapter, {chain.BackBufferWidth, chain.BackBufferHeight, rate,
                                                  DisplayFormatOf(chain.BackBufferFormat)});
        }
    }
    // The depth surface, the initial state and the default targets follow the first head alone.
    const D3DPRESENT_PARAMETERS& main = params[0];
    // The old surface is dropped even if the new parameters ask for none; BindDefaultTargets then
    // finds null and leaves depth unbound.
    m_autoDepthStencil.Reset();
    if (main.EnableAutoDepthStencil) {
        Surface::Params depth;
        depth.desc = {main.AutoDepthStencilFormat, D3DRTYPE_SURFACE,
                      D3DUSAGE_DEPTHSTENCIL,       D3DPOOL_DEFAULT,
                      main.MultiSampleType,        main.MultiSampleQuality,
                      main.BackBufferWidth,        main.BackBufferHeight};
        depth.lockable = GetFormatInfo(main.AutoDepthStencilFormat).lockableDepth;
        m_autoDepthStencil.Reset(Surface::CreateImplicit(this, depth));
    }
    m_gammaRamps.assign(heads, IdentityGammaRamp());
    m_state.SetInitialValues(main.EnableAutoDepthStencil != FALSE, main.BackBufferWidth,
                             main.BackBufferHeight);
    BindDefaultTargets();
    return D3D_OK;
}

// Needs m_swapChains to hold at least one chain and m_autoDepthStencil to be up to date, so
// BuildSwapChains calls it last. Everything else is unbound first, and the new bindings are
// internal references that the application's counts do not show.
void ReferenceDevice::BindDefaultTargets()
{
    ReleaseBindings();
    m_renderTargets[0].Reset(m_swapChains.front()->BackBuffer(0));
    m_depthStencil.Reset(m_autoDepthStencil.Get());
}

// Answers the application's polling and also moves a simulated loss forward.
HRESULT ReferenceDevice::TestCooperativeLevel()
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::TestCooperativeLevel, this))
        return hr;
    switch (m_cooperation) {
    case Cooperation::Operational:
        return D3D_OK;
    case Cooperation::Lost:
        // With 2 checks left, two calls return DEVICELOST and the third returns DEVICENOTRESET.
        // The test for a positive count keeps 0 from wrapping; a device lost with a count of 0
        // does not leave that state here. CheckPresent uses up the same count.
        if (m_lostChecksLeft > 0 && --m_lostChecksLeft == 0)
            m_cooperation = Cooperation::NotReset;
        return D3DERR_DEVICELOST;
    case Cooperation::NotReset:
        return D3DERR_DEVICENOTRESET;
    }
    return D3D_OK;
}

HRESULT ReferenceDevice::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                 const void* pDirtyRegion)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::Present, this, pSourceRect, pDestRect,
                                                    hDestWindowOverride, pDirtyRegion))
        return hr;
    if (const HRESULT hr = CheckPresent(); FAILED(hr))
        return hr;
    // The device's own Present shows every head of an adapter-group device.
    for (auto& chain : m_swapChains) {
        chain->Flip();
        m_backend->Present(*this, *chain.Get());
    }
    // One call counts as one present, however many heads it showed.
    ++m_stats.presents;
    return D3D_OK;
}

// Shows a single chain under the same conditions as the device's Present and adds to the same
// counter.
HRESULT ReferenceDevice::PresentSwapChain(SwapChain& chain)
{
    if (const HRESULT hr = CheckPresent(); FAILED(hr))
        return hr;
    chain.Flip();
    m_backend->Present(*this, chain);
    ++m_stats.presents;
    return D3D_OK;
}

// Not a plain query: on a lost device each call uses up one of the remaining checks, so it must
// run once per present.
HRESULT ReferenceDevice::CheckPresent()
{
    if (m_cooperation == Cooperation::Lost) {
        if (m_lostChecksLeft > 0 && --m_lostChecksLeft == 0)
            m_cooperation = Cooperation::NotReset;
        return D3DERR_DEVICELOST;
    }
    // Present keeps answering DEVICELOST here, so the application learns from TestCooperativeLevel
    // that it may call Reset.
    if (m_cooperation == Cooperation::NotReset)
        return D3DERR_DEVICELOST;
    // A frame cannot be shown while its scene is still open.
    return m_inScene ? D3DERR_INVALIDCALL : D3D_OK;
}

// Works in two stages: everything that can refuse the call is tested first, then the old chains
// are replaced. A null pointer or a device still lost is refused without changing the state; the
// other refusals leave the device in NotReset, where draws do nothing until a Reset succeeds.
HRESULT ReferenceDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::Reset, this, pPresentationParameters)) {
        m_cooperation = Cooperation::NotReset;
        return hr;
    }
    if (pPresentationParameters == nullptr)
        return D3DERR_INVALIDCALL;
    if (m_cooperation == Cooperation::Lost)
        return D3DERR_DEVICELOST;
    // Every default-pool object (and every reference to a back buffer or the
    // automatic depth surface) must be released first; a failed Reset leaves the
    // device waiting for the next one.
    if (m_liveDefaultPoolObjects > 0) {
        m_cooperation = Cooperation::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // The number of heads is fixed by the chains that exist, and the application must pass that
    // many structures.
    const UINT heads = static_cast<UINT>(m_swapChains.size());
    // The checks fill in defaults, so they run on copies and a refused Reset leaves the
    // application's structures unchanged.
    std::vector<D3DPRESENT_PARAMETERS> checked(pPresentationParameters, pPresentationParameters + heads);
    for (UINT head = 0; head < heads; ++head) {
        if (FAILED(CheckPresentParameters(checked[head], m_creation.AdapterOrdinal + head))) {
            m_cooperation = Cooperation::NotReset;
            return D3DERR_INVALIDCALL;
        }
    }
    // Bound back buffers share the count of their chain, so a binding left in place would keep an
    // old chain alive after the list is cleared.
    ReleaseBindings();
    // The application's own structures are passed this time, so it sees the sizes, formats and
    // counts that were filled in.
    BuildSwapChains(pPresentationParameters);
    // A scene that was open before the Reset does not carry over; the application has to begin a
    // new one.
    m_inScene = false;
    m_cooperation = Cooperation::Operational;
    ++m_stats.resets;
    return D3D_OK;
}

// The new chain belongs to the application and is not added to m_swapChains, so the device's
// Present, GetSwapChain and GetNumberOfSwapChains do not include it.
HRESULT ReferenceDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                   IDirect3DSwapChain9** pSwapChain)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::CreateAdditionalSwapChain, this, pPresentationParameters))
        return hr;
    if (pPresentationParameters == nullptr || pSwapChain == nullptr)
        return D3DERR_INVALIDCALL;
    *pSwapChain = nullptr;
    // An additional chain is windowed and drawn by this device on its own adapter.
    if (!pPresentationParameters->Windowed)
        return D3DERR_INVALIDCALL;
    // Defaults are written straight into the application's structure, which therefore shows the
    // size and format really used.
    if (const HRESULT hr = CheckPresentParameters(*pPresentationParameters, m_creation.AdapterOrdinal);
        FAILED(hr))
        return hr;
    *pSwapChain = new SwapChain(this, *pPresentationParameters, m_creation.AdapterOrdinal, false);
    return D3D_OK;
}

HRESULT ReferenceDevice::GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetSwapChain, this, iSwapChain))
        return hr;
    if (pSwapChain == nullptr)
        return D3DERR_INVALIDCALL;
    *pSwapChain = nullptr;
    if (iSwapChain >= m_swapChains.size())
        return D3DERR_INVALIDCALL;
    // The application receives its own reference and must release it.
    return HandOut(m_swapChains[iSwapChain].Get(), pSwapChain);
}

// Counts the implicit chains, one per head.
UINT ReferenceDevice::GetNumberOfSwapChains()
{
    return static_cast<UINT>(m_swapChains.size());
}

HRESULT ReferenceDevice::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                       IDirect3DSurface9** ppBackBuffer)
{
    // Only the chain index is checked here; the back-buffer index and type are left to the chain.
    if (ppBackBuffer == nullptr || iSwapChain >= m_swapChains.size())
        return D3DERR_INVALIDCALL;
    return m_swapChains[iSwapChain]->GetBackBuffer(iBackBuffer, Type, ppBackBuffer);
}

HRESULT ReferenceDevice::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus)
{
    if (iSwapChain >= m_swapChains.size())
        return D3DERR_INVALIDCALL;
    return m_swapChains[iSwapChain]->GetRasterStatus(pRasterStatus);
}

HRESULT ReferenceDevice::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetDisplayMode, this, iSwapChain))
        return hr;
    if (iSwapChain >= m_swapChains.size())
        return D3DERR_INVALIDCALL;
    return m_swapChains[iSwapChain]->GetDisplayMode(pMode);
}

// The window a backend should show this chain in. Chains made without a window of their own share
// the device's focus window.
HWND ReferenceDevice::PresentWindow(const SwapChain& chain) const
{
    if (chain.Params().hDeviceWindow != nullptr)
        return chain.Params().hDeviceWindow;
    return m_creation.hFocusWindow;
}

void ReferenceDevice::SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp)
{
    // The method returns nothing, so a failure injected by the hooks has no effect and the ramp is
    // stored all the same.
    GetD3D9TestHooks().Enter(D3D9Call::SetGammaRamp, this, iSwapChain, Flags, pRamp);
    // Ramps are kept per head; an index beyond them or a null ramp is ignored.
    if (iSwapChain < m_gammaRamps.size() && pRamp != nullptr)
        m_gammaRamps[iSwapChain] = *pRamp;
}

void ReferenceDevice::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp)
{
    if (iSwapChain < m_gammaRamps.size() && pRamp != nullptr)
        *pRamp = m_gammaRamps[iSwapChain];
}

HRESULT ReferenceDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::GetFrontBufferData, this, iSwapChain, pDestSurface))
        return hr;
    if (iSwapChain >= m_swapChains.size())
        return D3DERR_INVALIDCALL;
    return CopyFrontBuffer(*m_swapChains[iSwapChain].Get(), pDestSurface);
}

// The front buffer is the last presented frame, placed at the top left of the
// destination; what it does not cover is black. Before the first Present all is black.
HRESULT ReferenceDevice::CopyFrontBuffer(const SwapChain& chain, IDirect3DSurface9* destination)
{
    // The cast gives null both for a null pointer and for a surface that is not this device's
    // kind, so one test covers the two.
    auto* surface = dynamic_cast<Surface*>(destination);
    if (surface == nullptr || surface->Desc().Format != D3DFMT_A8R8G8B8 ||
        (surface->Desc().Pool != D3DPOOL_SYSTEMMEM && surface->Desc().Pool != D3DPOOL_SCRATCH) ||
        surface->IsLocked())
        return D3DERR_INVALIDCALL;
    // Tested after the arguments, so a bad destination is reported as an invalid call even on a
    // lost device.
    if (!Operational())
        return D3DERR_DEVICELOST;
    PixelMemory& target = surface->WritablePixels();
    const PixelMemory& front = chain.FrontBuffer();
    const UINT bytesPerPixel = GetFormatInfo(front.format).blockBytes;
    // A front buffer without pixels, or in a format that cannot be converted, makes the whole
    // destination black.
    const bool convertible = front.bytes != nullptr && PixelConvertible(front.format);
    // The loops run over the destination, which need not match the frame. With an 800x600 frame in
    // a 1024x768 surface, pixel (900, 10) is black; a smaller surface receives only the top left
    // part.
    for (UINT y = 0; y < target.height; ++y) {
        auto* row = reinterpret_cast<DWORD*>(target.Row(y));
        for (UINT x = 0; x < target.width; ++x) {
            // This must be known before ReadPixel, which would otherwise read past the end of the
            // front buffer.
            const bool inside = convertible && x < front.width && y < front.height;
            const D3DCOLOR color =
                inside ? RgbaToColor(ReadPixel(front.format, front.Row(y) + x * bytesPerPixel)) : 0xFF000000u;
            // Stored as 32-bit A8R8G8B8, the one destination format accepted above.
            std::memcpy(&row[x], &color, sizeof color);
        }
    }
    return D3D_OK;
}

} // namespace Platform
