// CRenderToTexture: set-up, depth surfaces and release.
#include "Engine/Graphics/RenderToTexture.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTextureDepthCache.h"
#include "Engine/Graphics/RenderToTextureFormats.h"
#include "RenderToTextureLog.h"

namespace {

// Tells whether a depth format has stencil bits, among the three 24-bit formats listed here.
bool HasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D24FS8;
}

} // namespace

CRenderToTexture::CRenderToTexture() = default;

CRenderToTexture::~CRenderToTexture()
{
    // Also after a failure: whatever the target still holds goes with it.
    ReleaseTexture();
}

// Sets up the texture and, if asked, a depth surface of the same size. m_bInitialised turns true
// only at the very end, so after an early return the target counts as not initialised.
HRESULT CRenderToTexture::Init(IDirect3DDevice9* device, bool useDepthBuffer, UINT width, UINT height,
                               D3DFORMAT format, IDirect3DSurface9* externalDepthBuffer)
{
    m_bInitialised = false;
    m_bCapsRead = m_bPow2 = m_bSquareOnly = m_bNonPow2Conditional = false;
    m_bExactSizeTexture = m_bExactSizeOption = false;
    m_bExternalDepth = m_bDepthHasStencil = false;
    // A second Init starts from nothing.
    ReleaseTexture();

    D3DCAPS9 caps{};
    // If the caps cannot be read, the flags stay false and the set-up goes on.
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
        m_bCapsRead = true;
        m_bPow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
        m_bSquareOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
        m_bNonPow2Conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    }

    m_bUseDepthBuffer = useDepthBuffer;
    // Must be set before the depth surface is made, since GetDepthBuffer fails without a device.
    m_pDevice = ComReference<IDirect3DDevice9>(device);

    ComReference<IDirect3DSurface9> currentDepth;
    // Direct3D reports an error when no depth surface is bound, so one must be bound here even if
    // useDepthBuffer is false.
    if (const HRESULT hr = ReadDeviceState(device, currentDepth.Receive()); FAILED(hr))
        return hr;

    // An unknown format or a zero size is taken from the current render target, each on its own:
    // width 512 with height 0 keeps 512 and borrows just the height.
    m_Format = format != D3DFMT_UNKNOWN ? format : m_BackBufferDesc.Format;
    m_Width = width != 0 ? width : m_BackBufferDesc.Width;
    m_Height = height != 0 ? height : m_BackBufferDesc.Height;
    HRESULT hr = CreateTexture();
    if (SUCCEEDED(hr) && m_bUseDepthBuffer)
        hr = InitDepthSurface(externalDepthBuffer, currentDepth.Get());
    if (FAILED(hr))
        return hr;

    m_Viewport = D3DVIEWPORT9{0, 0, m_Width, m_Height, 0.0f, 1.0f};
    m_bInitialised = true;
    return S_OK;
}

// The viewport, the back buffer's description and the depth surface bound now.
HRESULT CRenderToTexture::ReadDeviceState(IDirect3DDevice9* device, IDirect3DSurface9** currentDepth)
{
    D3DVIEWPORT9 viewport{};
    HRESULT hr = device->GetViewport(&viewport);
    if (FAILED(hr))
        return hr;
    ComReference<IDirect3DSurface9> backBuffer;
    // This is whatever target 0 is at the time, which need not be the swap chain's buffer.
    hr = device->GetRenderTarget(0, backBuffer.Receive());
    if (FAILED(hr))
        return hr;
    hr = backBuffer->GetDesc(&m_BackBufferDesc);
    if (FAILED(hr))
        return hr;
    return device->GetDepthStencilSurface(currentDepth);
}

// Uses the external surface only if its size matches exactly. Otherwise it asks for one in the
// format of the depth surface bound now, and falls back to 16 bits.
HRESULT CRenderToTexture::InitDepthSurface(IDirect3DSurface9* externalDepthBuffer,
                                           IDirect3DSurface9* currentDepth)
{
    D3DSURFACE_DESC desc{};
    if (externalDepthBuffer != nullptr && SUCCEEDED(externalDepthBuffer->GetDesc(&desc)) &&
        desc.Width == m_Width && desc.Height == m_Height) {
        m_pDepthSurface = ComReference<IDirect3DSurface9>(externalDepthBuffer);
        m_bExternalDepth = true;
        LogPrintf(" RenderToTexture: using external depth buffer  %u x %u x %s\n", m_Width, m_Height,
                  GetFormatName(desc.Format));
    } else {
        D3DSURFACE_DESC currentDesc{};
        currentDepth->GetDesc(&currentDesc);
        HRESULT hr = GetDepthBuffer(m_Width, m_Height, currentDesc.Format, m_pDepthSurface.Receive());
        if (FAILED(hr))
            hr = GetDepthBuffer(m_Width, m_Height, D3DFMT_D16, m_pDepthSurface.Receive());
        if (FAILED(hr)) {
            RenderToTextureLog::LogError(RenderToTextureLog::kDepthBuffer);
            // A target without its depth surface is of no use, so the texture goes too.
            m_pTexture.Reset();
            return hr;
        }
    }
    // Read from the surface actually obtained, as the fallback or an external surface can differ
    // in format from the one bound before.
    m_pDepthSurface->GetDesc(&desc);
    m_bDepthHasStencil = HasStencil(desc.Format);
    return S_OK;
}

// Creates the texture again after a release, and returns null if that fails.
IDirect3DTexture9* CRenderToTexture::GetTexture()
{
    if (!m_pTexture)
        CreateTexture();
    return m_pTexture.Get();
}

// Finds a depth surface in the shared cache or creates one and adds it there.
HRESULT CRenderToTexture::GetDepthBuffer(UINT width, UINT height, D3DFORMAT format,
                                         IDirect3DSurface9** surface)
{
    if (!m_pDevice)
        return E_FAIL;
    LogPrintf(" RenderToTexture:  creating depth buffer %u x %u x %s... ", width, height,
              GetFormatName(format));
    // The request is noted before it is tried, so that GetDepthSurface can repeat it after a
    // release. After a fallback the 16-bit request is the one remembered.
    m_bDepthRequested = true;
    m_DepthWidth = width;
    m_DepthHeight = height;
    m_DepthFormat = format;

    CRenderToTextureDepthCache* cache = CRenderToTextureDepthCache::GetInstance();
    // Size and format must both match, and targets with equal needs then share one surface.
    if (IDirect3DSurface9* cached = cache->Find(m_pDevice.Get(), width, height, format)) {
        LogPrintf("found in cache\n");
        *surface = cached;
        return S_OK;
    }
    IDirect3DSurface9* created = nullptr;
    // The TRUE allows the driver to discard the depth contents once another depth surface is
    // bound.
    const HRESULT hr = m_pDevice->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0,
                                                            TRUE, &created, nullptr);
    if (FAILED(hr)) {
        LogPrintf("error %x\n", static_cast<unsigned>(hr));
        return hr;
    }
    // Only a real creation is counted; a surface found in the cache was counted when it was made.
    CDeviceManager::GetInstance()->AddCreatedTextureMemory(CDeviceManager::GetSurfaceMemorySize(created));
    D3DSURFACE_DESC desc{};
    created->GetDesc(&desc);
    LogPrintf("real params %u x %u\n", desc.Width, desc.Height);
    cache->Add(created);
    *surface = created;
    return S_OK;
}

IDirect3DSurface9* CRenderToTexture::GetDepthSurface()
{
    if (!m_pDepthSurface && m_bDepthRequested && m_pDevice)
        GetDepthBuffer(m_DepthWidth, m_DepthHeight, m_DepthFormat, m_pDepthSurface.Receive());
    return m_pDepthSurface.Get();
}

// For a texture of exact size, clamps the coordinates and turns off mipmaps and wrapping, the
// conditions Direct3D sets for conditional non-power-of-two textures.
void CRenderToTexture::PrepareExactSizeSampler(DWORD sampler)
{
    if (!m_bExactSizeTexture)
        return;
    CDeviceManager* states = CDeviceManager::GetInstance();
    states->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    states->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    states->SetSamplerState(sampler, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
    states->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_NONE);
    states->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Adding the sampler number works for 0 to 7, whose wrap states have consecutive values.
    states->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRS_WRAP0 + sampler), 0);
}

// Sizes, formats and the depth request are kept, so the getters can build both surfaces again.
void CRenderToTexture::ReleaseTexture()
{
    m_pTexture.Reset();
    m_pDepthSurface.Reset();
}

void CRenderToTexture::OnLostDevice()
{
    ReleaseTexture();
    // Cached surfaces are in the default pool and would block a device reset, so the cache has to
    // let go of them as well.
    CRenderToTextureDepthCache::GetInstance()->Clear();
}

// Logs the place, marks the target uninitialised and hands the code back, so a caller can return
// the call itself.
HRESULT CRenderToTexture::Fail(HRESULT hr, unsigned line)
{
    RenderToTextureLog::LogError(line);
    m_bInitialised = false;
    return hr;
}
