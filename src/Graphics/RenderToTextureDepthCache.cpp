#include "Engine/Graphics/RenderToTextureDepthCache.h"

#include "Engine/Graphics/DeviceManager.h"

#include <memory>

namespace {

std::unique_ptr<CRenderToTextureDepthCache>& Instance()
{
    static std::unique_ptr<CRenderToTextureDepthCache> instance;
    return instance;
}

// Only compared: the surface keeps its device alive.
IDirect3DDevice9* DeviceOf(IDirect3DSurface9* surface)
{
    ComReference<IDirect3DDevice9> device;
    if (FAILED(surface->GetDevice(device.Receive())))
        return nullptr;
    return device.Get();
}

} // namespace

CRenderToTextureDepthCache* CRenderToTextureDepthCache::GetInstance()
{
    // The device manager first: static objects go in reverse order at exit, and the
    // cache unregisters from the manager when it goes.
    CDeviceManager::GetInstance();
    auto& instance = Instance();
    if (!instance)
        instance.reset(new CRenderToTextureDepthCache());
    return instance.get();
}

CRenderToTextureDepthCache::~CRenderToTextureDepthCache()
{
    Clear();
}

IDirect3DSurface9* CRenderToTextureDepthCache::Find(IDirect3DDevice9* device, UINT width, UINT height,
                                                    D3DFORMAT format)
{
    DropOtherDevices(device);
    for (const ComReference<IDirect3DSurface9>& surface : m_Surfaces) {
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(surface->GetDesc(&desc)) && desc.Width == width && desc.Height == height &&
            desc.Format == format) {
            surface->AddRef(); // the caller's reference
            return surface.Get();
        }
    }
    return nullptr;
}

void CRenderToTextureDepthCache::Add(IDirect3DSurface9* surface)
{
    m_Surfaces.emplace_back(surface);
    RegisterWithCurrentManager();
}

void CRenderToTextureDepthCache::Clear()
{
    // Emptied before the releases, so a release that reaches the cache finds it empty.
    std::vector<ComReference<IDirect3DSurface9>> surfaces;
    surfaces.swap(m_Surfaces);
}

void CRenderToTextureDepthCache::RegisterWithCurrentManager()
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    manager->UnregisterDeviceObject(this);
    manager->RegisterDeviceObject(this);
}

void CRenderToTextureDepthCache::DropOtherDevices(IDirect3DDevice9* device)
{
    std::erase_if(m_Surfaces, [device](const ComReference<IDirect3DSurface9>& surface) {
        return DeviceOf(surface.Get()) != device;
    });
}
