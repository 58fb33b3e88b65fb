// CDeviceManager: texture loading through D3DX, counted as loaded-texture bytes.
#include "Engine/Graphics/DeviceManager.h"

#include "Platform/Kernel/Modules.h"

namespace {

// Loads 2D and cube textures from memory, files and module resources through D3DX, and adds the
// size of each texture that loads to the manager's running total. The 2D loaders pass their result
// through CountLoaded, while the cube loader does its own count. The D3DX result code goes back to
// the caller unchanged, and the texture pointer it receives is the caller's to release. A colour
// key of 0 tells D3DX to leave colour keying off, so no source colour turns transparent.
constexpr D3DCOLOR kNoColorKey = 0;

} // namespace

// Adds to the total only after a successful load, so a failed call leaves it untouched, and hands
// hr back so that a loader can end with a single return.
HRESULT CDeviceManager::CountLoaded(HRESULT hr, IDirect3DTexture9* texture)
{
    if (SUCCEEDED(hr) && texture != nullptr)
        AddLoadedTextureMemory(GetTextureMemorySize(texture));
    return hr;
}

HRESULT CDeviceManager::CreateTextureFromFileInMemoryEx(LPCVOID data, UINT dataSize, UINT width, UINT height,
                                                        UINT mipLevels, D3DFORMAT format, DWORD filter,
                                                        DWORD mipFilter, D3DXIMAGE_INFO* sourceInfo,
                                                        IDirect3DTexture9** texture)
{
    // The managed pool lets the runtime keep a system-memory copy, so these textures survive a
    // device reset without being loaded again.
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        m_pDevice, data, dataSize, width, height, mipLevels, 0, format, D3DPOOL_MANAGED, filter, mipFilter,
        kNoColorKey, sourceInfo, nullptr, texture);
    // The out pointer is read only on success, because after a failure it may hold nothing
    // meaningful.
    return CountLoaded(hr, SUCCEEDED(hr) ? *texture : nullptr);
}

HRESULT CDeviceManager::CreateTextureFromFileInMemory(LPCVOID data, UINT dataSize,
                                                      IDirect3DTexture9** texture)
{
    const HRESULT hr = D3DXCreateTextureFromFileInMemory(m_pDevice, data, dataSize, texture);
    return CountLoaded(hr, SUCCEEDED(hr) ? *texture : nullptr);
}

HRESULT CDeviceManager::CreateTextureFromFileEx(LPCSTR file, D3DXIMAGE_INFO* sourceInfo,
                                                IDirect3DTexture9** texture)
{
    // Exactly one mip level is requested here, whereas the plain D3DX call in
    // CreateTextureFromFile builds a full mip chain, so the two differ in counted size for the
    // same image.
    const HRESULT hr = D3DXCreateTextureFromFileExA(m_pDevice, file, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                    D3DX_DEFAULT, kNoColorKey, sourceInfo, nullptr, texture);
    return CountLoaded(hr, SUCCEEDED(hr) ? *texture : nullptr);
}

HRESULT CDeviceManager::CreateTextureFromFile(LPCSTR file, IDirect3DTexture9** texture)
{
    const HRESULT hr = D3DXCreateTextureFromFileA(m_pDevice, file, texture);
    return CountLoaded(hr, SUCCEEDED(hr) ? *texture : nullptr);
}

HRESULT CDeviceManager::CreateTextureFromResourceEx(LPCSTR resource, D3DXIMAGE_INFO* sourceInfo,
                                                    IDirect3DTexture9** texture)
{
    // A null module name yields the executable of the process, so resources in a DLL need
    // CreateTextureFromResource with its module.
    const HRESULT hr = D3DXCreateTextureFromResourceExA(
        m_pDevice, GetModuleHandleA(nullptr), resource, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, kNoColorKey, sourceInfo, nullptr, texture);
    return CountLoaded(hr, SUCCEEDED(hr) ? *texture : nullptr);
}

HRESULT CDeviceManager::CreateTextureFromResource(HMODULE module, LPCSTR resource,
                                                  IDirect3DTexture9** texture)
{
    const HRESULT hr = D3DXCreateTextureFromResourceA(m_pDevice, module, resource, texture);
    return CountLoaded(hr, SUCCEEDED(hr) ? *texture : nullptr);
}

HRESULT CDeviceManager::CreateCubeTextureFromFileInMemory(LPCVOID data, UINT dataSize,
                                                          IDirect3DCubeTexture9** texture)
{
    const HRESULT hr = D3DXCreateCubeTextureFromFileInMemory(m_pDevice, data, dataSize, texture);
    // CountLoaded takes a 2D texture, so the cube is measured and counted here under the same
    // success and null conditions.
    if (SUCCEEDED(hr) && *texture != nullptr)
        AddLoadedTextureMemory(GetCubeTextureMemorySize(*texture));
    return hr;
}
