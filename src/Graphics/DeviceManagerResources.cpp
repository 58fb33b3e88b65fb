// CDeviceManager: device objects, device reset, capabilities, and the creation
// wrappers with their memory accounting.
#include "Engine/Graphics/DeviceManager.h"

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3DX9/D3DX9TextureCreate.h"
#include "Platform/Win32/ErrorNames.h"
#include "Platform/Win32/Time.h"

#include <algorithm>

namespace {

// One capabilities record for the whole process, zeroed until a device has filled it.
D3DCAPS9& ProcessCaps()
{
    static D3DCAPS9 caps{};
    return caps;
}

DWORD BytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_G16R16F:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R16F:
        return 2;
    default:
        // Formats the accounting never learnt count nothing.
        return 0;
    }
}

// Serves both 2D and cube textures, which offer the same two level calls. A level that cannot be
// described adds nothing. A 256 by 256 A8R8G8B8 texture with two levels gives 262144 + 65536 =
// 327680 bytes.
template <typename Texture> DWORD LevelSum(Texture* texture)
{
    DWORD total = 0;
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(texture->GetLevelDesc(level, &desc)))
            total += CDeviceManager::GetSurfaceSize(desc.Width, desc.Height, desc.Format);
    }
    return total;
}

} // namespace

// --- device objects and reset ---------------------------------------------------------

void CDeviceManager::RegisterDeviceObject(CDeviceObject* object)
{
    // Only the pointer is kept, so an object must unregister before it is destroyed or the next
    // loss notice would call into freed memory.
    m_DeviceObjects.push_back(object);
}

void CDeviceManager::UnregisterDeviceObject(CDeviceObject* object)
{
    // Removes every entry equal to the pointer and does nothing if there is none.
    std::erase(m_DeviceObjects, object);
}

void CDeviceManager::NotifyDeviceObjectsLost()
{
    // By index: an object may register or unregister others while it releases.
    for (size_t i = 0; i < m_DeviceObjects.size(); ++i)
        m_DeviceObjects[i]->OnLostDevice();
}

bool CDeviceManager::ResetDevice(D3DPRESENT_PARAMETERS* parameters)
{
    // Direct3D 9 refuses a reset while default-pool resources are still alive, so the owners have
    // to let go first.
    NotifyDeviceObjectsLost();
    const HRESULT hr = m_pDevice->Reset(parameters);
    if (FAILED(hr)) {
        LogPrintf("FAILED to reset device: %s\n", DXGetErrorStringA(hr));
        // The pause slows down a caller that retries in a loop. The state caches are left as they
        // were, since the device has not returned to its defaults.
        Sleep(500);
        return false;
    }
    // A successful reset puts the device's states back to their defaults, so the caches are seeded
    // again for the same pointer. Without this they would still hold the values from before the
    // reset.
    SetDevice(m_pDevice);
    return true;
}

const D3DCAPS9* CDeviceManager::GetCaps()
{
    // Without a device the record from an earlier call comes back, or zeros if there was none. The
    // pointer refers to shared storage that the next call with a device overwrites, so copy what
    // must last.
    D3DCAPS9& caps = ProcessCaps();
    if (m_pDevice != nullptr)
        m_pDevice->GetDeviceCaps(&caps);
    return &caps;
}

// --- memory accounting ----------------------------------------------------------------

DWORD CDeviceManager::GetSurfaceSize(UINT width, UINT height, D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_DXT1:
        // DXT1 packs 4 by 4 pixels into 8 bytes: 256 by 256 is 4096 blocks, or 32768 bytes.
        return width * height / 16 * 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        // The other DXT formats use 16 bytes for 16 pixels, which is one byte per pixel.
        return width * height;
    default:
        return width * height * BytesPerPixel(format);
    }
}

DWORD CDeviceManager::GetTextureMemorySize(IDirect3DTexture9* texture)
{
    return texture != nullptr ? LevelSum(texture) : 0;
}

DWORD CDeviceManager::GetCubeTextureMemorySize(IDirect3DCubeTexture9* texture)
{
    // LevelSum measures one face, and the six faces of a cube texture are alike.
    return texture != nullptr ? 6 * LevelSum(texture) : 0;
}

DWORD CDeviceManager::GetSurfaceMemorySize(IDirect3DSurface9* surface)
{
    // A missing surface, like one that cannot be described, counts as zero, so callers can add the
    // result without a check.
    if (surface == nullptr)
        return 0;
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc)))
        return 0;
    return GetSurfaceSize(desc.Width, desc.Height, desc.Format);
}

void CDeviceManager::AddMemory(DWORD& counter, DWORD bytes)
{
    // The kind's counter and the total move together; changing one directly would let them drift
    // apart.
    counter += bytes;
    m_TotalMemory += bytes;
}

void CDeviceManager::SubtractMemory(DWORD& counter, DWORD bytes)
{
    // The counters are unsigned, so taking off more than was added wraps round to a huge number.
    counter -= bytes;
    m_TotalMemory -= bytes;
}

void CDeviceManager::AddLoadedTextureMemory(DWORD bytes)
{
    AddMemory(m_LoadedTextureMemory, bytes);
}

void CDeviceManager::AddCreatedTextureMemory(DWORD bytes)
{
    AddMemory(m_CreatedTextureMemory, bytes);
}

HRESULT CDeviceManager::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                           IDirect3DVertexBuffer9** buffer)
{
    const HRESULT hr = m_pDevice->CreateVertexBuffer(length, usage, fvf, pool, buffer, nullptr);
    // Counted only after success, by the length asked for. The owner must pass the same length to
    // ReleasedVertexBuffer for the counter to return to its old value.
    if (SUCCEEDED(hr))
        AddMemory(m_VertexBufferMemory, length);
    return hr;
}

void CDeviceManager::ReleasedVertexBuffer(UINT length)
{
    // Only the accounting happens here; the buffer itself is released by its owner.
    SubtractMemory(m_VertexBufferMemory, length);
}

HRESULT CDeviceManager::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DIndexBuffer9** buffer)
{
    const HRESULT hr = m_pDevice->CreateIndexBuffer(length, usage, format, pool, buffer, nullptr);
    // Follows the same rule as vertex buffers: a failed creation leaves the counters alone, and
    // ReleasedIndexBuffer expects the same length.
    if (SUCCEEDED(hr))
        AddMemory(m_IndexBufferMemory, length);
    return hr;
}

void CDeviceManager::ReleasedIndexBuffer(UINT length)
{
    SubtractMemory(m_IndexBufferMemory, length);
}

// Released textures and surfaces are not subtracted: the counters tell how much was
// created over the program's life, not what is alive.

HRESULT CDeviceManager::CreateRenderTargetTexture(UINT width, UINT height, D3DFORMAT format,
                                                  IDirect3DTexture9** texture)
{
    // A default-pool texture does not survive a device reset, so its owner has to release it when
    // OnLostDevice is called.
    const HRESULT hr = m_pDevice->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format,
                                                D3DPOOL_DEFAULT, texture, nullptr);
    if (SUCCEEDED(hr) && *texture != nullptr)
        AddCreatedTextureMemory(GetTextureMemorySize(*texture));
    return hr;
}

HRESULT CDeviceManager::CreateRenderTargetTextureD3DX(UINT width, UINT height, D3DFORMAT format,
                                                      IDirect3DTexture9** texture)
{
    const HRESULT hr = D3DXCreateTexture(m_pDevice, width, height, 1, D3DUSAGE_RENDERTARGET, format,
                                         D3DPOOL_DEFAULT, texture);
    // The size is read from the finished texture because D3DX may adjust the requested size or
    // format to what the device supports.
    if (SUCCEEDED(hr) && *texture != nullptr)
        AddCreatedTextureMemory(GetTextureMemorySize(*texture));
    return hr;
}

HRESULT CDeviceManager::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DCubeTexture9** texture)
{
    const HRESULT hr =
        m_pDevice->CreateCubeTexture(edgeLength, levels, usage, format, pool, texture, nullptr);
    // Zero levels asks Direct3D for the full mip chain, so the real level count is known only from
    // the texture itself.
    if (SUCCEEDED(hr) && *texture != nullptr)
        AddCreatedTextureMemory(GetCubeTextureMemorySize(*texture));
    return hr;
}

HRESULT CDeviceManager::CreateCubeTextureD3DX(UINT size, D3DFORMAT format, IDirect3DCubeTexture9** texture)
{
    // Managed textures are kept by the runtime across a reset, so this one need not be released
    // when the device is lost.
    const HRESULT hr = D3DXCreateCubeTexture(m_pDevice, size, 1, 0, format, D3DPOOL_MANAGED, texture);
    if (SUCCEEDED(hr) && *texture != nullptr)
        AddCreatedTextureMemory(GetCubeTextureMemorySize(*texture));
    return hr;
}

HRESULT CDeviceManager::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                  IDirect3DSurface9** surface)
{
    // TRUE lets the driver discard the depth contents once another depth surface is bound, so they
    // must not be relied on after a switch.
    const HRESULT hr = m_pDevice->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0,
                                                            TRUE, surface, nullptr);
    // Depth surfaces share the created-texture counter. A 1024 by 768 D24S8 surface adds 3145728
    // bytes.
    if (SUCCEEDED(hr) && *surface != nullptr)
        AddCreatedTextureMemory(GetSurfaceMemorySize(*surface));
    return hr;
}
