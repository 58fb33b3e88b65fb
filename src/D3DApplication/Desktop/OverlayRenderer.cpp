// Overlay renderer: start, overlay creation, key colour and release.
#include "OverlayRenderer.h"

#include "Overlay.h"

#include "Engine/Utils/Log/LogPrintf.h"

namespace {

const char* TrueFalse(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// The size is stored first because CreateOverlay reads it from the members. m_bInitialized turns
// true only after both stages succeed. After a failure, whatever was already made stays in the
// members until ReleaseDirectDraw.
HRESULT OverlayRenderer::Initialize(int width, int height)
{
    LogPrintf("Initializing overlay desktop renderer.\n");
    m_nWidth = width;
    m_nHeight = height;
    m_bInitialized = false;
    HRESULT hr = OpenDirectDraw(m_pDirectDraw, m_pPrimary, m_PixelFormat);
    if (FAILED(hr))
        return hr;
    LogPrintf("Direct draw initialized correctly.\n");
    hr = CreateOverlay();
    if (FAILED(hr))
        return hr;
    LogPrintf("Overlay initialized correctly.\n");
    m_bInitialized = true;
    return hr;
}

HRESULT OverlayRenderer::CreateOverlay()
{
    HRESULT hr = GetOverlayCaps(m_pDirectDraw, m_Caps);
    if (FAILED(hr)) {
        LogPrintf("Failed to get overlay caps.\n");
        return hr;
    }
    // All three are needed: the overlay itself, stretching it to the screen, and the destination
    // key that SetKeyColor relies on.
    if (!m_Caps.bOverlay || !m_Caps.bOverlayStretch || !m_Caps.bDestColorKeyOverlay) {
        LogPrintf("Bad overlay caps.\n");
        LogPrintf("Overlay.Enabled (%s).\n", TrueFalse(m_Caps.bOverlay));
        LogPrintf("Overlay.Stretch(%s).\n", TrueFalse(m_Caps.bOverlayStretch));
        LogPrintf("Overlay.DestCKey(%s).\n", TrueFalse(m_Caps.bDestColorKeyOverlay));
        return E_FAIL;
    }
    bool taken = false;
    // Declared outside the loop because the format of the accepted attempt is still needed after
    // it.
    DDSURFACEDESC2 desc{};
    for (const DWORD fourCC : kOverlayFormats) {
        desc = OverlayChainDesc(static_cast<DWORD>(m_nWidth), static_cast<DWORD>(m_nHeight), fourCC);
        hr = m_pDirectDraw->CreateSurface(&desc, &m_pOverlay, nullptr);
        if (SUCCEEDED(hr))
            ClearSurface(m_pOverlay);
        if (hr == DD_OK) {
            taken = true;
            break;
        }
        // A success other than DD_OK still made a surface, which must not be left behind.
        if (SUCCEEDED(hr))
            m_pOverlay->Release();
        m_pOverlay = nullptr;
    }
    if (!taken) {
        LogPrintf("Error while creating overlay no overlay formats support.\n");
        LogPrintf("Failed to create overaly.\n");
        return E_FAIL;
    }
    // Replaces the primary's format with the overlay's, whose FOURCC PacksUyvy tests. The shifts
    // and maxima beside it still describe the primary.
    m_PixelFormat.ddpf = desc.ddpfPixelFormat;
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    // The back buffer was made along with the chain and is only looked up here. A failure is
    // passed on and makes Initialize fail.
    return m_pOverlay->GetAttachedSurface(&caps, &m_pBack);
}

// The colour is remembered before the overlay is checked, so it is kept even when the call answers
// E_FAIL.
HRESULT OverlayRenderer::SetKeyColor(DWORD color)
{
    RECT source{0, 0, m_nWidth, m_nHeight};
    DDOVERLAYFX fx{};
    fx.dwSize = sizeof(fx);
    // Equal low and high values make the key a single colour instead of a range.
    fx.dckDestColorkey.dwColorSpaceLowValue = color;
    fx.dckDestColorkey.dwColorSpaceHighValue = color;
    m_dwKeyColor = color;
    m_bKeyColorSet = true;
    if (m_pOverlay == nullptr)
        return E_FAIL;
    // The null destination rectangle stands for the whole primary, so the frame is stretched over
    // the screen. DDOVER_KEYDESTOVERRIDE takes the key from fx instead of from the primary
    // surface.
    return m_pOverlay->UpdateOverlay(&source, m_pPrimary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx);
}

HRESULT OverlayRenderer::ReleaseDirectDraw()
{
    // The order matters: the surfaces go before the DirectDraw object that created them. Null
    // entries are skipped, so this also cleans up after a start that failed halfway.
    for (IUnknown** object :
         {reinterpret_cast<IUnknown**>(&m_pOverlay), reinterpret_cast<IUnknown**>(&m_pPrimary),
          reinterpret_cast<IUnknown**>(&m_pDirectDraw)}) {
        if (*object != nullptr)
            (*object)->Release();
        *object = nullptr;
    }
    // The pointer is only cleared, because the back buffer belongs to the overlay chain released
    // above.
    m_pBack = nullptr;
    return S_OK;
}
