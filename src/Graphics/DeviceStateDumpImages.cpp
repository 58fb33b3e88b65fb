// The textures of the dumped state as bitmaps, one file per level (and per face).
#include "Engine/Graphics/DeviceStateDump.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/D3DX9Tex.h"

#include <string>

namespace {

// Saves the textures bound to the device's stages as BMP files. WriteTextureImages walks the
// stages, picks the level or cube-face writer by the texture's type, and both pass their surfaces
// through SaveIfAny to SaveSurfaceBmp. The names here are indexed by face number and must keep the
// order of D3DCUBEMAP_FACES, from positive X as 0 to negative Z as 5.
constexpr const char* kFaceNames[] = {"PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"};

void SaveIfAny(const std::string& path, IDirect3DSurface9* surface)
{
    // A failed save is not reported: the dump goes on with the next image.
    if (surface != nullptr)
        SaveSurfaceBmp(path.c_str(), surface);
}

void WriteTextureLevels(const std::string& folder, DWORD stage, IDirect3DTexture9* texture)
{
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        // GetSurfaceLevel returns a counted reference, so each level gets its own holder.
        ComReference<IDirect3DSurface9> surface;
        texture->GetSurfaceLevel(level, surface.Receive());
        // Level 2 of stage 0 becomes Texture_0_2.bmp.
        SaveIfAny(folder + FormatString("\\Texture_%u_%u.bmp", stage, level), surface.Get());
    }
}

void WriteCubeFaces(const std::string& folder, DWORD stage, IDirect3DCubeTexture9* texture)
{
    for (UINT level = 0; level < texture->GetLevelCount(); ++level)
        for (DWORD face = 0; face < 6; ++face) {
            ComReference<IDirect3DSurface9> surface;
            texture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, surface.Receive());
            // The face name keeps the six images of a level apart: stage 1, face 1, level 0
            // becomes Texture_1_NegX_0.bmp.
            SaveIfAny(folder + FormatString("\\Texture_%u_%s_%u.bmp", stage, kFaceNames[face], level),
                      surface.Get());
        }
}

} // namespace

HRESULT SaveSurfaceBmp(const char* path, IDirect3DSurface9* surface)
{
    // The null rectangle selects the whole surface.
    return D3DXSaveSurfaceToFileA(path, D3DXIFF_BMP, surface, nullptr, nullptr);
}

void WriteTextureImages(const char* folder)
{
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    if (device == nullptr || folder == nullptr)
        return;
    for (DWORD stage = 0; stage < CDeviceManager::kStageCount; ++stage) {
        ComReference<IDirect3DBaseTexture9> texture;
        device->GetTexture(stage, texture.Receive());
        // The stages are bound from 0 up: the first empty stage ends the dump.
        if (!texture)
            break;
        // The type decides which cast is valid. A volume texture matches neither branch and is
        // passed over, and the walk goes on.
        if (texture->GetType() == D3DRTYPE_TEXTURE)
            WriteTextureLevels(folder, stage, static_cast<IDirect3DTexture9*>(texture.Get()));
        else if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
            WriteCubeFaces(folder, stage, static_cast<IDirect3DCubeTexture9*>(texture.Get()));
    }
}
