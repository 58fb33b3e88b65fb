#include "Engine/Graphics/RenderToTextureDepthCache.h"

#include "Engine/Graphics/DeviceManager.h"

#include <memory>

namespace {

std::unique_ptr<CRenderToTextureDepthCache>& Instance()
{
    static std::unique_ptr<CRenderToTextureDepthCache> instance;
    return instance;
}

IDirect3DDevice9* DeviceOf(IDirect3DSurface9* surface)
{
    IDirect3DDevice9* device = nullptr;
    if (FAILED(surface->GetDevice(&device)) || device == nullptr)
        return nullptr;
    device->Release(); // only compared, and the surface keeps its device alive
    return device;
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
    for (IDirect3DSurface9* surface : m_Surfaces) {
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(surface->GetDesc(&desc)) && desc.Width == width && desc.Height == height &&
            desc.Format == format) {
            surface->AddRef();
            return surface;
        }
    }
    return nullptr;
}

void CRenderToTextureDepthCache::Add(IDirect3DSurface9* surface)
{
    surface->AddRef();
    m_Surfaces.push_back(surface);
    RegisterWithCurrentManager();
}

void CRenderToTextureDepthCache::Clear()
{
    std::vector<IDirect3DSurface9*> surfaces;
    surfaces.swap(m_Surfaces);
    for (IDirect3DSurface9* surface : surfaces)
        surface->Release();
}

void CRenderToTextureDepthCache::RegisterWithCurrentManager()
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    manager->UnregisterDeviceObject(this);
    manager->RegisterDeviceObject(this);
}

void CRenderToTextureDepthCache::DropOtherDevices(IDirect3DDevice9* device)
{
    std::erase_if(m_Surfaces, [device](IDirect3DSurface9* surface) {
        if (DeviceOf(surface) == device)
            return false;
        surface->Release();
        return true;
    });
}
