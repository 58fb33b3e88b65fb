// A texture described once and created on first use, so that its owner never has to
// think about device loss: a texture outside the managed pool is released before a
// reset and created again by the next GetTexture. Shared through the intrusive count
// of RefCounter; holders drop their reference instead of deleting.
#pragma once

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/RefCounter.h"
#include "Platform/D3D9.h"

class CManagedTexture : public CDeviceObject, public RefCounter {
public:
    // Always one level: the levels argument is not used. Creates nothing yet.
    CManagedTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, DWORD usage, D3DPOOL pool);
    // The same description with usage and format in the order of IDirect3DDevice9::CreateTexture.
    CManagedTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : CManagedTexture(width, height, levels, format, usage, pool)
    {
    }
    ~CManagedTexture() override;

    // Creates the texture when there is none; null when creation failed (the result
    // is kept for GetLastResult and every later call tries again).
    IDirect3DTexture9* GetTexture();
    HRESULT GetLastResult() const { return m_LastResult; }

    UINT GetWidth() const { return m_Width; }
    UINT GetHeight() const { return m_Height; }
    D3DFORMAT GetFormat() const { return m_Format; }

    void OnLostDevice() override;

private:
    void ReleaseTexture();

    ComReference<IDirect3DTexture9> m_pTexture;
    UINT m_Width;
    UINT m_Height;
    UINT m_Levels = 1;
    D3DFORMAT m_Format;
    DWORD m_Usage;
    D3DPOOL m_Pool;
    bool m_bManaged;
    HRESULT m_LastResult = S_OK;
};
