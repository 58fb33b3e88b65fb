// The textures of the dumped state as bitmaps, one file per level (and per face).
#include "Engine/Graphics/DeviceStateDump.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/D3DX9Tex.h"

#include <string>

namespace {

constexpr const char* kFaceNames[] = {"PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"};

void SaveAndRelease(const std::string& path, IDirect3DSurface9* surface)
{
    if (surface == nullptr)
        return;
    // A failed save is not reported: the dump goes on with the next image.
    SaveSurfaceBmp(path.c_str(), surface);
    surface->Release();
}

void WriteTextureLevels(const std::string& folder, DWORD stage, IDirect3DTexture9* texture)
{
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(level, &surface);
        SaveAndRelease(folder + FormatString("\\Texture_%u_%u.bmp", stage, level), surface);
    }
}

void WriteCubeFaces(const std::string& folder, DWORD stage, IDirect3DCubeTexture9* texture)
{
    for (UINT level = 0; level < texture->GetLevelCount(); ++level)
        for (DWORD face = 0; face < 6; ++face) {
            IDirect3DSurface9* surface = nullptr;
            texture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &surface);
            SaveAndRelease(folder + FormatString("\\Texture_%u_%s_%u.bmp", stage, kFaceNames[face], level),
                           surface);
        }
}

} // namespace

HRESULT SaveSurfaceBmp(const char* path, IDirect3DSurface9* surface)
{
    return D3DXSaveSurfaceToFileA(path, D3DXIFF_BMP, surface, nullptr, nullptr);
}

void WriteTextureImages(const char* folder)
{
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    if (device == nullptr || folder == nullptr)
        return;
    for (DWORD stage = 0; stage < CDeviceManager::kStageCount; ++stage) {
        IDirect3DBaseTexture9* texture = nullptr;
        device->GetTexture(stage, &texture);
        // The stages are bound from 0 up: the first empty stage ends the dump.
        if (texture == nullptr)
            break;
        if (texture->GetType() == D3DRTYPE_TEXTURE)
            WriteTextureLevels(folder, stage, static_cast<IDirect3DTexture9*>(texture));
        else if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
            WriteCubeFaces(folder, stage, static_cast<IDirect3DCubeTexture9*>(texture));
        texture->Release();
    }
}
