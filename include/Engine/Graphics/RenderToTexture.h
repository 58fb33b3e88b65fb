// A texture the renderer can draw into. Begin redirects rendering into it (with a
// depth buffer when asked) and End puts the previous target, depth surface and
// viewport back.
//
// Depth buffers are shared: every target takes its depth-stencil surface from one
// process-wide cache keyed by size and format (CRenderToTextureDepthCache). After a
// device loss the texture and the depth surface are gone; the next Begin, GetTexture
// or GetDepthSurface makes them again from the stored size, format and depth request.
// A failure inside Begin, End or CreateTexture leaves the target not initialised until
// the next Init. Main thread only.
#pragma once

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/SavedRenderTarget.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

class CRenderToTexture : public CDeviceObject {
public:
    CRenderToTexture();
    ~CRenderToTexture() override;

    // Binds the target to the device and makes its texture and, with useDepthBuffer,
    // its depth surface: the external one when it has the target's size, else one
    // from the cache in the format of the depth surface bound now (D16 when that
    // fails). Width, height and format 0 take the back buffer's. 0 on success.
    HRESULT Init(IDirect3DDevice9* device, bool useDepthBuffer, UINT width = 0, UINT height = 0,
                 D3DFORMAT format = D3DFMT_UNKNOWN, IDirect3DSurface9* externalDepthBuffer = nullptr);
    // Makes the texture from the stored size and format, rounded to powers of two
    // where the device needs it; the target takes the size the texture really got.
    HRESULT CreateTexture();
    // The texture, made first when absent (null when that fails).
    IDirect3DTexture9* GetTexture();
    // A depth surface of that size and format from the cache, created and listed
    // when there is none; the request is remembered for GetDepthSurface. The caller
    // receives a reference.
    HRESULT GetDepthBuffer(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** surface);
    // The target's depth surface, fetched again with the remembered request when absent.
    IDirect3DSurface9* GetDepthSurface();

    // Redirects rendering into the texture and, when clear is set, clears it with the
    // clear colour (and its own depth buffer to 1.0, stencil to 0). E_FAIL when not
    // initialised; on any failure nothing stays redirected.
    HRESULT Begin(bool clear);
    // Restores the render target, depth surface and viewport Begin saved.
    HRESULT End();
    // Clears the target to colour 0 (and its own depth buffer to 1.0), no stencil.
    HRESULT Clear();

    // The target's own viewport, set by Begin; (0, 0, width, height, 0, 1) after Init.
    void SetViewport(const D3DVIEWPORT9& viewport) { m_Viewport = viewport; }
    const D3DVIEWPORT9& GetViewport() const { return m_Viewport; }
    void SetClearColor(const D3DXCOLOR& colour) { m_ClearColor = colour; }
    const D3DXCOLOR& GetClearColor() const { return m_ClearColor; }

    bool IsInitialised() const { return m_bInitialised; }
    bool IsExactSizeTexture() const { return m_bExactSizeTexture; }
    // Asks CreateTexture for a texture of the exact size on devices that allow sizes
    // other than powers of two under conditions. Init clears it.
    void SetExactSizeOption(bool exactSize) { m_bExactSizeOption = exactSize; }
    bool GetShareCurrentDepth() const { return m_bShareCurrentDepth; }
    // Begin then uses the depth surface bound at that moment instead of the cache's.
    void SetShareCurrentDepth(bool share) { m_bShareCurrentDepth = share; }

    UINT GetWidth() const { return m_Width; }
    UINT GetHeight() const { return m_Height; }
    D3DFORMAT GetFormat() const { return m_Format; }

    // For a texture of the exact-size path: clamp addressing, no minification or mip
    // filter and no wrapping on the sampler, through the state cache.
    void PrepareExactSizeSampler(DWORD sampler);

    // Releases the texture and the depth surface.
    void ReleaseTexture();
    // As ReleaseTexture, and the depth-buffer cache is emptied.
    void OnLostDevice() override;

private:
    HRESULT ReadDeviceState(IDirect3DDevice9* device, IDirect3DSurface9** currentDepth);
    HRESULT InitDepthSurface(IDirect3DSurface9* externalDepthBuffer, IDirect3DSurface9* currentDepth);
    bool CreateExactSizeTexture();
    HRESULT CreatePowerOfTwoTexture();
    HRESULT AdjustTextureSize(UINT nearestWidth, UINT nearestHeight);
    void CountCreatedTexture();
    HRESULT SaveDeviceState();
    HRESULT RedirectToTexture();
    void ClearForBegin();
    // Logs the failure line with its code, leaves the target not initialised and
    // passes the error on.
    HRESULT Fail(HRESULT hr, unsigned line);

    bool m_bInitialised = false;
    bool m_bUseDepthBuffer = false;
    bool m_bDepthHasStencil = false;
    bool m_bCapsRead = false;
    bool m_bPow2 = false;
    bool m_bSquareOnly = false;
    bool m_bNonPow2Conditional = false;
    bool m_bExactSizeTexture = false;
    bool m_bExactSizeOption = false;
    UINT m_Width = 0;
    UINT m_Height = 0;
    D3DFORMAT m_Format = D3DFMT_UNKNOWN;
    D3DSURFACE_DESC m_BackBufferDesc{};
    bool m_bExternalDepth = false;
    ComReference<IDirect3DTexture9> m_pTexture;
    CSavedRenderTarget m_Saved;
    ComReference<IDirect3DSurface9> m_pDepthSurface;
    ComReference<IDirect3DDevice9> m_pDevice;
    bool m_bDepthRequested = false;
    UINT m_DepthWidth = 0;
    UINT m_DepthHeight = 0;
    D3DFORMAT m_DepthFormat = D3DFMT_UNKNOWN;
    D3DVIEWPORT9 m_Viewport{};
    bool m_bShareCurrentDepth = false;
    D3DXCOLOR m_ClearColor{0.0f, 0.0f, 0.0f, 1.0f};
};
