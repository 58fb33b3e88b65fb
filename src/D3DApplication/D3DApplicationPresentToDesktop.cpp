// The wallpaper frame to the desktop: converted to Y, V, U on the device when the
// overlay shader exists, read back into the lockable texture once a frame and handed
// to the desktop output; the key colour goes on with the second frame.
#include "Engine/D3DApplication/D3DApplication.h"

#include "RenderToDesktop.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <cstring>

namespace {

constexpr UINT kPixelBytes = 4;

// The first frame goes out with the user's background colour still in place.
bool g_bFirstPresentPending = true;

// A persisting fault writes one line in the process, whichever it is.
HRESULT WallpaperError(bool& reported, const char* line, HRESULT hr)
{
    if (!reported) {
        reported = true;
        LogPrintf("%s", line);
    }
    return hr;
}

// The frame's rows as the output takes them: width x 4 bytes each, no padding. Locked
// rows with another pitch are packed into `packed`, which keeps its size.
const void* PackedRows(const D3DLOCKED_RECT& locked, UINT width, UINT height, std::vector<BYTE>& packed)
{
    const size_t rowBytes = static_cast<size_t>(width) * kPixelBytes;
    if (static_cast<size_t>(locked.Pitch) == rowBytes)
        return locked.pBits;
    packed.resize(rowBytes * height);
    const auto* source = static_cast<const BYTE*>(locked.pBits);
    for (UINT row = 0; row < height; ++row)
        std::memcpy(packed.data() + row * rowBytes, source + static_cast<size_t>(row) * locked.Pitch,
                    rowBytes);
    return packed.data();
}

// The overlay shader draws the frame target into the YUV target; `depth` receives the
// depth surface the scene draws with.
HRESULT ConvertFrameToYuv(CD3DApplication& app, UINT width, UINT height,
                          ComReference<IDirect3DSurface9>& depth)
{
    bool& reported = app.m_bWallpaperErrorReported;
    IDirect3DTexture9* yuvTexture = app.m_pWallpaperYuvTarget->GetTexture();
    ComReference<IDirect3DSurface9> yuv;
    HRESULT hr = yuvTexture != nullptr ? yuvTexture->GetSurfaceLevel(0, yuv.Receive())
                                       : app.m_pWallpaperYuvTarget->GetLastResult();
    if (FAILED(hr))
        return WallpaperError(reported,
                              "Wallpaper render error: filed to get overlay render target surface.\n", hr);
    if (FAILED(hr = app.m_pd3dDevice->GetDepthStencilSurface(depth.Receive())))
        return WallpaperError(reported, "Wallpaper render error: failed to get depth stencil surface.\n", hr);
    if (FAILED(hr = app.m_pd3dDevice->SetRenderTarget(0, yuv.Get())) ||
        FAILED(hr = app.m_pd3dDevice->SetDepthStencilSurface(depth.Get())))
        return WallpaperError(
            reported, "Wallpaper render error: failed to set render target or set depth stencil surface.\n",
            hr);
    CDeviceManager* states = CDeviceManager::GetInstance();
    states->PushStates();
    app.m_pd3dDevice->BeginScene();
    states->SetPixelShader(app.m_pOverlayShader.Get());
    DXUtil::DrwaRect(app.m_pd3dDevice, width, height, app.m_pWallpaperFrameTarget->GetTexture());
    // The frame's own fixed-function draws expect no pixel shader.
    states->SetPixelShader(nullptr);
    app.m_pd3dDevice->EndScene();
    states->PopStates();
    return hr;
}

// Reads the current render target back and hands its rows to the output.
HRESULT CopyFrameToDesktop(CD3DApplication& app, IDirect3DSurface9* lockable, UINT width, UINT height)
{
    bool& reported = app.m_bWallpaperErrorReported;
    ComReference<IDirect3DSurface9> target;
    HRESULT hr = app.m_pd3dDevice->GetRenderTarget(0, target.Receive());
    if (FAILED(hr))
        return WallpaperError(reported, "Wallpaper render error: failed to get render target.\n", hr);
    hr = app.m_pd3dDevice->GetRenderTargetData(target.Get(), lockable);
    target.Reset();
    if (FAILED(hr))
        return WallpaperError(reported, "Wallpaper render error: failed to get render target data.\n", hr);
    D3DLOCKED_RECT locked{};
    if (FAILED(hr = lockable->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return WallpaperError(reported, "Wallpaper render error: failed to lock rect.\n", hr);
    // The renderer's own failures cost this frame only.
    app.m_pRenderToDesktop->Present(PackedRows(locked, width, height, app.m_WallpaperFrameRows));
    lockable->UnlockRect();
    return hr;
}

// The key colour goes on with the second presented frame of the process, once.
void ApplyKeyColorOnce(CD3DApplication& app)
{
    if (app.m_bKeyColorApplied)
        return;
    if (g_bFirstPresentPending) {
        g_bFirstPresentPending = false;
        return;
    }
    app.m_pRenderToDesktop->SetKeyColor();
    app.m_bKeyColorApplied = true;
}

// The scene draws into the frame target again, over the depth surface it had.
HRESULT RestoreFrameTarget(CD3DApplication& app, IDirect3DSurface9* depth)
{
    bool& reported = app.m_bWallpaperErrorReported;
    IDirect3DTexture9* frame = app.m_pWallpaperFrameTarget->GetTexture();
    ComReference<IDirect3DSurface9> surface;
    HRESULT hr = frame != nullptr ? frame->GetSurfaceLevel(0, surface.Receive()) : E_FAIL;
    if (FAILED(hr))
        return WallpaperError(
            reported, "Wallpaper render error: failed to get wallpaper render texture surface.\n", hr);
    if (FAILED(hr = app.m_pd3dDevice->SetRenderTarget(0, surface.Get())) ||
        FAILED(hr = app.m_pd3dDevice->SetDepthStencilSurface(depth)))
        return WallpaperError(
            reported, "Wallpaper render error: failed to restore render target or depth stencil surface.\n",
            hr);
    return hr;
}

} // namespace

void ForgetFirstWallpaperPresentForTests()
{
    g_bFirstPresentPending = true;
}

HRESULT CD3DApplication::PresentToDesktop()
{
    bool& reported = m_bWallpaperErrorReported;
    HRESULT hr = m_pd3dDevice->TestCooperativeLevel();
    if (FAILED(hr))
        return WallpaperError(reported, "Wallpaper render error: failed to test cooperative level.\n", hr);
    if (!m_pRenderToDesktop->IsInitialized())
        return WallpaperError(reported, "Wallpaper render error: render to desktop is not initialized.\n",
                              E_FAIL);
    ComReference<IDirect3DSurface9> lockable;
    if (FAILED(hr = m_pWallpaperLockableTexture->GetSurfaceLevel(0, lockable.Receive())))
        return WallpaperError(reported,
                              "Wallpaper render error: failed to lock wallpaper lockable texture.\n", hr);

    const D3DPRESENT_PARAMETERS& parameters = *GetPresentParameterSet();
    const UINT width = parameters.BackBufferWidth;
    const UINT height = parameters.BackBufferHeight;
    const bool shaderPass = m_pWallpaperYuvTarget && m_pOverlayShader;
    ComReference<IDirect3DSurface9> depth;
    if (shaderPass && FAILED(hr = ConvertFrameToYuv(*this, width, height, depth)))
        return hr;

    hr = CopyFrameToDesktop(*this, lockable.Get(), width, height);
    if (SUCCEEDED(hr))
        ApplyKeyColorOnce(*this);
    // Also after a failed copy: the next frame must not draw into the YUV target.
    if (shaderPass) {
        const HRESULT restored = RestoreFrameTarget(*this, depth.Get());
        if (FAILED(restored))
            hr = restored;
    }
    return hr;
}
