// Showing the finished frame: Present of the device, after copying the main head
// to the other heads in multi-head mode.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/Time.h"

namespace {

// Brings the finished frame to the screen, either through the desktop output or through the
// device's own Present. In multi-head mode the main back buffer is first copied to the other
// heads, while it still holds the frame. PresentHead does one such copy, cropping the source to
// the head's proportions and stretching the rest over its whole back buffer.
D3DTEXTUREFILTERTYPE CopyFilter(const D3DCAPS9& caps)
{
    return (caps.StretchRectFilterCaps & (D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR)) != 0
               ? D3DTEXF_LINEAR
               : D3DTEXF_POINT;
}

} // namespace

// Returns the largest centred part of the source with the destination's proportions, so the
// picture is cropped, not distorted. For 1920x1080 onto 1280x1024, w is 1350 and x is 285, giving
// columns 285 to 1635 at full height. For 1280x1024 onto 1920x1080, w exceeds the source, so h is
// 720 and rows 152 to 872 are used.
RECT CropToDestinationShape(const D3DSURFACE_DESC& source, const D3DSURFACE_DESC& destination)
{
    const float ws = static_cast<float>(source.Width);
    const float hs = static_cast<float>(source.Height);
    const float wd = static_cast<float>(destination.Width);
    const float hd = static_cast<float>(destination.Height);
    const float w = hs / hd * wd;
    if (w < ws) {
        const LONG x = static_cast<LONG>((ws - w) * 0.5f);
        return {x, 0, static_cast<LONG>(static_cast<float>(x) + w), static_cast<LONG>(source.Height)};
    }
    const float h = ws / wd * hd;
    const LONG y = static_cast<LONG>((hs - h) * 0.5f);
    return {0, y, static_cast<LONG>(source.Width), static_cast<LONG>(static_cast<float>(y) + h)};
}

HRESULT CD3DApplication::PresentFrame()
{
    if (UsesDesktopOutput()) {
        PresentToDesktop();
        return 0;
    }
    if (m_bMultiHead)
        PresentAdditionalHeads();
    // The finer timer resolution is held only during Present. Each timeBeginPeriod needs a
    // timeEndPeriod with the same value.
    timeBeginPeriod(m_uTimerResolution);
    m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
    timeEndPeriod(m_uTimerResolution);
    return 0;
}

HRESULT CD3DApplication::PresentAdditionalHeads()
{
    const bool additionalChains = m_wNumAdditionalSwapChains > 0;
    ComReference<IDirect3DSwapChain9> mainChain;
    // With stored additional chains, the main picture is in the device's chain 0. Without them the
    // chains are numbered by head, so the main one has the current monitor's number.
    HRESULT hr = m_pd3dDevice->GetSwapChain(additionalChains ? 0 : m_dwCurrentMonitor, mainChain.Receive());
    if (FAILED(hr)) {
        LogPrintf("m_pd3dDevice->GetSwapChain FAILED: \n");
        return hr;
    }
    ComReference<IDirect3DSurface9> mainBackBuffer;
    hr = mainChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, mainBackBuffer.Receive());
    if (FAILED(hr)) {
        LogPrintf("pMainSwapChain->GetBackBuffer FAILED: \n");
        return hr;
    }
    D3DSURFACE_DESC source{};
    mainBackBuffer->GetDesc(&source);

    if (additionalChains) {
        // Only the stored chains exist; each is a head other than the main one.
        for (WORD i = 0; i < m_wNumAdditionalSwapChains && i < kMaxAdditionalSwapChains; ++i)
            if (m_pAdditionalSwapChains[i])
                hr = PresentHead(mainBackBuffer.Get(), source, m_pAdditionalSwapChains[i].Get(), true);
    } else {
        for (UINT head = 0; head < m_d3dCaps.NumberOfAdaptersInGroup; ++head) {
            if (head == m_dwCurrentMonitor)
                continue;
            ComReference<IDirect3DSwapChain9> chain;
            hr = m_pd3dDevice->GetSwapChain(head, chain.Receive());
            // A head without a chain is passed over so that the others still get their picture.
            // The returned result is that of the last head handled.
            if (FAILED(hr)) {
                LogPrintf("m_pd3dDevice->GetSwapChain FAILED: \n");
                continue;
            }
            hr = PresentHead(mainBackBuffer.Get(), source, chain.Get(), false);
        }
    }
    return hr;
}

HRESULT CD3DApplication::PresentHead(IDirect3DSurface9* mainBackBuffer, const D3DSURFACE_DESC& source,
                                     IDirect3DSwapChain9* chain, bool presentChain)
{
    ComReference<IDirect3DSurface9> backBuffer;
    HRESULT hr = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive());
    if (FAILED(hr)) {
        LogPrintf("pSwapChain->GetBackBuffer FAILED: \n");
        return hr;
    }
    D3DSURFACE_DESC destination{};
    backBuffer->GetDesc(&destination);
    const RECT from = CropToDestinationShape(source, destination);
    hr = m_pd3dDevice->StretchRect(mainBackBuffer, &from, backBuffer.Get(), nullptr, CopyFilter(m_d3dCaps));
    // A stored chain has to be presented here. The heads of an adapter group are shown by the
    // device's own Present, which follows in PresentFrame.
    if (presentChain) {
        // Present overwrites hr, so the copy's result is kept for the log. The chain is presented
        // even after a failed copy.
        const HRESULT stretched = hr;
        hr = chain->Present(nullptr, nullptr, nullptr, nullptr, 0);
        if (FAILED(stretched))
            LogPrintf("m_pd3dDevice->StretchRect FAILED: \n");
    } else if (FAILED(hr)) {
        LogPrintf("m_pd3dDevice->StretchRect FAILED: \n");
    }
    return hr;
}
