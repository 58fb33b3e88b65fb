// CRenderToTexture: making the texture at a size the device accepts.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Graphics/RenderToTextureFormats.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/D3DX9/D3DX9TextureCreate.h"
#include "Platform/Win32/ErrorNames.h"
#include "RenderToTextureLog.h"

namespace {

// Reads back the size the device really gave level 0, which can differ from the size asked for.
// The log text finishes the line that the creators below leave open after "... ".
D3DSURFACE_DESC LevelZero(IDirect3DTexture9* texture)
{
    // Zeroed first, so a failed GetLevelDesc reads as 0 x 0 and not as stray values.
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    LogPrintf("real params %u x %u\n", desc.Width, desc.Height);
    return desc;
}

} // namespace

// Tries the exact size first, then the D3DX path, and remakes the texture if the size that came
// back is neither expected one. A texture that already exists is kept, so Begin can call this
// again without making a second one.
HRESULT CRenderToTexture::CreateTexture()
{
    if (!m_pDevice)
        return E_FAIL;
    if (m_pTexture)
        return S_OK;
    // Taken before either creator runs, since CreatePowerOfTwoTexture may overwrite m_Width and
    // m_Height. A request for 640 x 480 gives 512 x 512 here.
    const UINT nearestWidth = NearestPowerOfTwo(m_Width);
    const UINT nearestHeight = NearestPowerOfTwo(m_Height);
    if (!CreateExactSizeTexture()) {
        if (const HRESULT hr = CreatePowerOfTwoTexture(); FAILED(hr))
            return hr;
    }

    const D3DSURFACE_DESC real = LevelZero(m_pTexture.Get());
    // Each dimension is judged by itself against the current size or its nearest power. With 640 x
    // 480 wanted, a real 640 x 512 passes, while 1024 x 512 fails on the width and is made again
    // at 512 x 512.
    if ((real.Width != m_Width && real.Width != nearestWidth) ||
        (real.Height != m_Height && real.Height != nearestHeight)) {
        if (const HRESULT hr = AdjustTextureSize(nearestWidth, nearestHeight); FAILED(hr))
            return hr;
    }

    // Read again because AdjustTextureSize may have replaced the texture. From here on m_Width and
    // m_Height hold the real size, not the requested one.
    D3DSURFACE_DESC desc{};
    m_pTexture->GetLevelDesc(0, &desc);
    m_Width = desc.Width;
    m_Height = desc.Height;
    CResourceManager::GetInstance()->AddTexture(
        FormatString("Render texture %ux%u", m_Width, m_Height).c_str(), m_pTexture.Get());
    return S_OK;
}

// The exact size on a device that takes other sizes than powers of two, when asked
// for and needed; false when the path does not apply or the device refused.
bool CRenderToTexture::CreateExactSizeTexture()
{
    // Unread caps count as a refusal. With the option on and m_bPow2 false, 800 x 600 goes on,
    // while 512 x 256 is left to the D3DX path.
    if (!m_bExactSizeOption || !m_bCapsRead || m_bPow2 || (IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height)))
        return false;
    // A refusal is neither logged nor fatal: m_bInitialised stays as it was and the caller falls
    // back to CreatePowerOfTwoTexture.
    if (FAILED(m_pDevice->CreateTexture(m_Width, m_Height, 1, D3DUSAGE_RENDERTARGET, m_Format,
                                        D3DPOOL_DEFAULT, m_pTexture.Receive(), nullptr)))
        return false;
    CountCreatedTexture();
    m_bExactSizeTexture = true;
    LogPrintf(" RenderToTexture: Creating render target (NONPOW2CONDITIONAL) %u x %u x %s... ", m_Width,
              m_Height, GetFormatName(m_Format));
    return true;
}

HRESULT CRenderToTexture::CreatePowerOfTwoTexture()
{
    // The size is rounded here only when the caps were read and demand it. Otherwise
    // D3DXCreateTexture gets it unchanged and may correct it itself, which is why CreateTexture
    // checks the result.
    if (m_bCapsRead && m_bPow2 && !(IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height))) {
        m_Width = NearestPowerOfTwo(m_Width);
        m_Height = NearestPowerOfTwo(m_Height);
    }
    LogPrintf(" RenderToTexture: Creating render target %u x %u x %s... ", m_Width, m_Height,
              GetFormatName(m_Format));
    const HRESULT hr = D3DXCreateTexture(m_pDevice.Get(), m_Width, m_Height, 1, D3DUSAGE_RENDERTARGET,
                                         m_Format, D3DPOOL_DEFAULT, m_pTexture.Receive());
    if (FAILED(hr)) {
        m_pTexture.Reset();
        // Makes later calls of Begin and End fail at their first test until the target is
        // initialised again.
        m_bInitialised = false;
        LogPrintf("error %x - %s\n", static_cast<unsigned>(hr), DXGetErrorStringA(hr));
        RenderToTextureLog::LogError(RenderToTextureLog::kCreate);
        return hr;
    }
    CountCreatedTexture();
    return S_OK;
}

// The device gave a size that is neither the one asked for nor its power of two:
// make it again at the powers of two.
HRESULT CRenderToTexture::AdjustTextureSize(UINT nearestWidth, UINT nearestHeight)
{
    m_Width = nearestWidth;
    m_Height = nearestHeight;
    // Released before the replacement is made, so this object does not hold two default-pool
    // textures at once.
    m_pTexture.Reset();
    LogPrintf(" RenderToTexture:  adjusting params to %u x %u x %s... ", m_Width, m_Height,
              GetFormatName(m_Format));
    const HRESULT hr = D3DXCreateTexture(m_pDevice.Get(), m_Width, m_Height, 1, D3DUSAGE_RENDERTARGET,
                                         m_Format, D3DPOOL_DEFAULT, m_pTexture.Receive());
    if (FAILED(hr)) {
        m_pTexture.Reset();
        m_bInitialised = false;
        LogPrintf("error %x\n", static_cast<unsigned>(hr));
        RenderToTextureLog::LogError(RenderToTextureLog::kAdjust);
        return hr;
    }
    CountCreatedTexture();
    // Called for its log line only; CreateTexture reads the final size itself.
    LevelZero(m_pTexture.Get());
    return S_OK;
}

// Call only after a successful creation: the size is measured from the texture in m_pTexture.
void CRenderToTexture::CountCreatedTexture()
{
    CDeviceManager::GetInstance()->AddCreatedTextureMemory(
        CDeviceManager::GetTextureMemorySize(m_pTexture.Get()));
}
