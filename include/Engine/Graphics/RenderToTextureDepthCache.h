// The depth-stencil surfaces shared by all render targets, one process-wide list in
// creation order, looked up by size and format.
//
// The cache holds a reference of its own to every surface it lists, so a surface it
// hands out is always alive, whichever target let go of it. It is a device object of
// its own: every device loss (and the final clean-up, which treats every registered
// object as lost) empties it, whether or not a render target still exists, so a
// cached surface never keeps IDirect3DDevice9::Reset from succeeding.
#pragma once

#include "Engine/Graphics/DeviceObject.h"
#include "Platform/D3D9.h"

#include "Engine/Utils/ComReference.h"
#include <vector>

class CRenderToTextureDepthCache : public CDeviceObject {
public:
    // The cache, created on first use.
    static CRenderToTextureDepthCache* GetInstance();

    ~CRenderToTextureDepthCache() override;

    // The first listed surface of the device with that width, height and format, with
    // a reference added for the caller; null when there is none.
    IDirect3DSurface9* Find(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format);
    // Lists a surface the caller has just created (the cache adds its own reference).
    void Add(IDirect3DSurface9* surface);
    // Releases and forgets every surface.
    void Clear();
    size_t GetCount() const { return m_Surfaces.size(); }

    void OnLostDevice() override { Clear(); }

private:
    CRenderToTextureDepthCache() = default;
    // Makes sure the current device manager lists this object exactly once: a manager
    // destroyed and made again (a program that runs its clean-up twice, the tests)
    // would not know it otherwise.
    void RegisterWithCurrentManager();
    // Releases surfaces of other devices than this one.
    void DropOtherDevices(IDirect3DDevice9* device);

    std::vector<ComReference<IDirect3DSurface9>> m_Surfaces;
};
