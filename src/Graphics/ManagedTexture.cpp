/*
 * Stores the parameters of a texture and creates the Direct3D object only when GetTexture is
 * called without one, so a released texture comes back on the next call. Device loss drops it only
 * outside the managed pool, since Direct3D restores managed textures itself.
 */
#include "Engine/Graphics/ManagedTexture.h"

#include "Engine/Graphics/DeviceManager.h"

CManagedTexture::CManagedTexture(UINT width, UINT height, UINT /*levels*/, D3DFORMAT format, DWORD usage,
                                 D3DPOOL pool)
    : m_Width(width), m_Height(height), m_Format(format), m_Usage(usage), m_Pool(pool),
      m_bManaged(pool == D3DPOOL_MANAGED)
{
}

CManagedTexture::~CManagedTexture()
{
    ReleaseTexture();
}

IDirect3DTexture9* CManagedTexture::GetTexture()
{
    if (!m_pTexture) {
        IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
        m_LastResult = device->CreateTexture(m_Width, m_Height, m_Levels, m_Usage, m_Format, m_Pool,
                                             m_pTexture.Receive(), nullptr);
        // The caller gets null, the result code stays in m_LastResult, and the next call tries
        // again.
        if (FAILED(m_LastResult))
            m_pTexture.Reset();
    }
    return m_pTexture.Get();
}

void CManagedTexture::OnLostDevice()
{
    if (!m_bManaged)
        ReleaseTexture();
}

void CManagedTexture::ReleaseTexture()
{
    m_pTexture.Reset();
}
