// The wallpaper's desktop output and the restore of the desktop at process exit.
#include "RenderToDesktop.h"

#include "Desktop/BitBltRenderer.h"
#include "Desktop/OverlayRenderer.h"

#include "Engine/D3DApplication/SystemHelpers.h"
#include "Platform/Windows/Desktop.h"

#include <cstdlib>

// Passes finished frames to a DirectDraw overlay and keeps the desktop background in a shared
// record that can outlive this object. Present and SetKeyColor return E_FAIL until Initialize has
// succeeded. Apart from any instance, RestoreDesktopAtExit arms one process-wide background, which
// RunDesktopExitRestore puts back at most once per arming.
RenderToDesktop::RenderToDesktop() : m_pBackground(std::make_shared<DesktopBackground>()) {}

RenderToDesktop::~RenderToDesktop()
{
    Release();
}

HRESULT RenderToDesktop::Initialize(int width, int height)
{
    m_bInitialized = false;
    m_pOverlayRenderer = std::make_unique<OverlayRenderer>();
    const HRESULT hr = m_pOverlayRenderer->Initialize(width, height);
    // Set ahead of the failure check, so the shared background record carries the flag even when
    // no renderer starts.
    m_pBackground->m_bChangesSystemColor = true;
    if (FAILED(hr)) {
        // A failed start may have opened DirectDraw and the primary already.
        m_pOverlayRenderer->ReleaseDirectDraw();
        m_pOverlayRenderer.reset();
        return hr;
    }
    m_pActiveRenderer = m_pOverlayRenderer.get();
    m_bInitialized = true;
    return hr;
}

HRESULT RenderToDesktop::Present(const void* bits)
{
    if (m_pActiveRenderer == nullptr || !m_bInitialized)
        return E_FAIL;
    return m_pActiveRenderer->Present(bits);
}

HRESULT RenderToDesktop::SetKeyColor()
{
    if (m_pActiveRenderer == nullptr || !m_bInitialized)
        return E_FAIL;
    m_pBackground->m_KeyColor = kDesktopKeyColor;
    // The desktop takes the key colour only after the renderer has accepted the same key, because
    // the overlay shows only where the two match.
    if (m_pActiveRenderer->SetKeyColor(kDesktopKeyColor) == 0 && m_pBackground->m_bChangesSystemColor) {
        const INT element = COLOR_BACKGROUND;
        const COLORREF key = kDesktopKeyColor;
        if (!SetSysColors(1, &element, &key))
            return E_FAIL;
    }
    return 0;
}

void RenderToDesktop::SetShaderFrames()
{
    if (m_pActiveRenderer != nullptr)
        m_pActiveRenderer->SetShaderFrames(true);
}

void RenderToDesktop::Release()
{
    if (m_pOverlayRenderer)
        m_pOverlayRenderer->ReleaseDirectDraw();
    if (m_pBitBltRenderer)
        m_pBitBltRenderer->Release();
    // This pointer does not own its renderer, so it is cleared along with the owners; later calls
    // then stop at their null checks.
    m_pActiveRenderer = nullptr;
    m_pOverlayRenderer.reset();
    m_pBitBltRenderer.reset();
}

namespace {

std::shared_ptr<DesktopBackground>& ExitRestoreBackground()
{
    static std::shared_ptr<DesktopBackground> background;
    return background;
}

} // namespace

void RunDesktopExitRestore()
{
    // Moving the pointer out disarms the holder before the restore starts, so a second call finds
    // it empty and returns.
    const std::shared_ptr<DesktopBackground> background = std::move(ExitRestoreBackground());
    if (!background)
        return;
    background->Restore();
    SetDwmComposition(true);
}

void RestoreDesktopAtExit(std::shared_ptr<DesktopBackground> background)
{
    // The holder is made before the handler is registered, so it still exists when
    // the handler runs.
    std::shared_ptr<DesktopBackground>& armed = ExitRestoreBackground();
    // The static initialiser registers the handler once per process; later calls only replace the
    // armed background.
    static const bool registered = std::atexit(RunDesktopExitRestore) == 0;
    (void)registered;
    armed = std::move(background);
}
