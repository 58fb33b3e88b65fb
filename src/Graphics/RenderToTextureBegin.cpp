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
    if (m_pTexture == nullptr) {
        if (const HRESULT hr = CreateTexture(); FAILED(hr))
            return hr;
    }
    if (const HRESULT hr = SaveDeviceState(); FAILED(hr))
        return hr;

    if (m_bUseDepthBuffer && m_pDepthSurface == nullptr) {
        if (m_bShareCurrentDepth) {
            m_pDepthSurface = m_pSavedDepth;
            if (m_pDepthSurface != nullptr)
                m_pDepthSurface->AddRef();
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
    ReleaseSaved();
    if (const HRESULT hr = m_pDevice->GetViewport(&m_SavedViewport); FAILED(hr))
        return Fail(hr, kSaveViewport);
    if (const HRESULT hr = m_pDevice->GetRenderTarget(0, &m_pSavedTarget); FAILED(hr)) {
        m_pSavedTarget = nullptr;
        return Fail(hr, kSaveTarget);
    }
    if (const HRESULT hr = m_pDevice->GetDepthStencilSurface(&m_pSavedDepth); FAILED(hr)) {
        m_pSavedDepth = nullptr;
        ReleaseSaved();
        return Fail(hr, kSaveDepth);
    }
    return S_OK;
}

HRESULT CRenderToTexture::RedirectToTexture()
{
    IDirect3DSurface9* level = nullptr;
    HRESULT hr = m_pTexture->GetSurfaceLevel(0, &level);
    if (SUCCEEDED(hr)) {
        hr = m_pDevice->SetRenderTarget(0, level);
        if (SUCCEEDED(hr))
            hr = m_pDevice->SetDepthStencilSurface(m_bUseDepthBuffer ? m_pDepthSurface : nullptr);
        level->Release();
    }
    if (FAILED(hr)) {
        // Only a failed viewport puts the saved surfaces back; here the caller sees the
        // error and the target is no longer initialised.
        ReleaseSaved();
        return Fail(hr, kSetTarget);
    }
    hr = m_pDevice->SetViewport(&m_Viewport);
    if (FAILED(hr)) {
        m_pDevice->SetRenderTarget(0, m_pSavedTarget);
        m_pDevice->SetDepthStencilSurface(m_pSavedDepth);
        m_pDevice->SetViewport(&m_SavedViewport);
        ReleaseSaved();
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
    HRESULT hr = m_pDevice->SetRenderTarget(0, m_pSavedTarget);
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(m_pSavedDepth);
    ReleaseSaved();
    if (FAILED(hr))
        return Fail(hr, kRestoreTarget);
    if (hr = m_pDevice->SetViewport(&m_SavedViewport); FAILED(hr))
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
