// CRenderToTexture: redirecting rendering into the texture and back.
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Graphics/RenderToTextureDepthCache.h"
#include "RenderToTextureLog.h"

using namespace RenderToTextureLog;

HRESULT CRenderToTexture::Begin(bool clear)
{
    if (!m_bInitialised) {
        LogError(kNotInitialised);
        return E_FAIL;
    }
    // Without a texture there is nothing to render into: fail before anything is
    // redirected (CreateTexture has logged and left the target not initialised).
    if (!m_pTexture) {
        if (const HRESULT hr = CreateTexture(); FAILED(hr))
            return hr;
    }
    if (const HRESULT hr = SaveDeviceState(); FAILED(hr))
        return hr;

    if (m_bUseDepthBuffer && !m_pDepthSurface) {
        if (m_bShareCurrentDepth) {
            m_pDepthSurface = ComReference<IDirect3DSurface9>(m_Saved.GetDepth());
        } else {
            GetDepthSurface();
        }
    }
    if (const HRESULT hr = RedirectToTexture(); FAILED(hr))
        return hr;
    if (clear)
        ClearForBegin();
    return S_OK;
}

// The viewport, render target 0 and depth surface that End puts back.
HRESULT CRenderToTexture::SaveDeviceState()
{
    m_Saved.Forget();
    if (const HRESULT hr = m_Saved.SaveViewport(m_pDevice.Get()); FAILED(hr))
        return Fail(hr, kSaveViewport);
    if (const HRESULT hr = m_Saved.SaveTarget(m_pDevice.Get()); FAILED(hr))
        return Fail(hr, kSaveTarget);
    if (const HRESULT hr = m_Saved.SaveDepth(m_pDevice.Get()); FAILED(hr)) {
        m_Saved.Forget();
        return Fail(hr, kSaveDepth);
    }
    return S_OK;
}

HRESULT CRenderToTexture::RedirectToTexture()
{
    ComReference<IDirect3DSurface9> level;
    HRESULT hr = m_pTexture->GetSurfaceLevel(0, level.Receive());
    if (SUCCEEDED(hr)) {
        hr = m_pDevice->SetRenderTarget(0, level.Get());
        if (SUCCEEDED(hr))
            hr = m_pDevice->SetDepthStencilSurface(m_bUseDepthBuffer ? m_pDepthSurface.Get() : nullptr);
    }
    if (FAILED(hr)) {
        // Only a failed viewport puts the saved surfaces back; here the caller sees the
        // error and the target is no longer initialised.
        m_Saved.Forget();
        return Fail(hr, kSetTarget);
    }
    hr = m_pDevice->SetViewport(&m_Viewport);
    if (FAILED(hr)) {
        m_Saved.Restore();
        return Fail(hr, kSetViewport);
    }
    return S_OK;
}

void CRenderToTexture::ClearForBegin()
{
    DWORD flags = D3DCLEAR_TARGET;
    if (m_bUseDepthBuffer && !m_bExternalDepth)
        flags |= D3DCLEAR_ZBUFFER;
    if (m_bDepthHasStencil)
        flags |= D3DCLEAR_STENCIL;
    m_pDevice->Clear(0, nullptr, flags, static_cast<D3DCOLOR>(m_ClearColor), 1.0f, 0);
}

HRESULT CRenderToTexture::End()
{
    if (!m_bInitialised)
        return E_FAIL;
    HRESULT hr = m_Saved.RestoreSurfaces();
    if (FAILED(hr))
        return Fail(hr, kRestoreTarget);
    if (hr = m_Saved.RestoreViewport(); FAILED(hr))
        return Fail(hr, kRestoreViewport);
    return S_OK;
}

HRESULT CRenderToTexture::Clear()
{
    if (!m_bInitialised)
        return E_FAIL;
    DWORD flags = D3DCLEAR_TARGET;
    if (m_bUseDepthBuffer && !m_bExternalDepth)
        flags |= D3DCLEAR_ZBUFFER;
    return m_pDevice->Clear(0, nullptr, flags, 0, 1.0f, 0);
}
