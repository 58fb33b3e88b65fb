// CSavedRenderTarget: reading and putting back target 0, the depth surface and the viewport.
#include "Engine/Graphics/SavedRenderTarget.h"

HRESULT CSavedRenderTarget::SaveViewport(IDirect3DDevice9* device)
{
    m_pDevice = device;
    const HRESULT hr = device->GetViewport(&m_Viewport);
    // Lets RestoreViewport skip a viewport that was never read.
    m_bViewportSaved = SUCCEEDED(hr);
    return hr;
}

HRESULT CSavedRenderTarget::SaveTarget(IDirect3DDevice9* device)
{
    m_pDevice = device;
    return device->GetRenderTarget(0, m_Target.Receive());
}

HRESULT CSavedRenderTarget::SaveDepth(IDirect3DDevice9* device)
{
    m_pDevice = device;
    return device->GetDepthStencilSurface(m_Depth.Receive());
}

// The target goes first and the viewport is left for afterwards, since SetRenderTarget resets the
// viewport to the whole target. The saved surfaces are released even on failure, so a second call
// has nothing to put back.
HRESULT CSavedRenderTarget::RestoreSurfaces()
{
    if (m_pDevice == nullptr)
        return E_FAIL;
    HRESULT hr = m_pDevice->SetRenderTarget(0, m_Target.Get());
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(m_Depth.Get());
    Forget();
    return hr;
}

// With nothing saved there is nothing to undo, which counts as success.
HRESULT CSavedRenderTarget::RestoreViewport()
{
    if (m_pDevice == nullptr || !m_bViewportSaved)
        return S_OK;
    return m_pDevice->SetViewport(&m_Viewport);
}

HRESULT CSavedRenderTarget::Restore()
{
    const HRESULT hr = RestoreSurfaces();
    if (SUCCEEDED(hr))
        RestoreViewport();
    return hr;
}

// Device and viewport stay, so RestoreViewport still works after RestoreSurfaces has called this.
void CSavedRenderTarget::Forget()
{
    m_Target.Reset();
    m_Depth.Reset();
}
