/*
 * Loads a diffuse map in a format chosen by extension: PNG and TGA, which can carry transparency,
 * get one with alpha, and other types except DDS an opaque one.
 */
#include "Engine/Effects/DiffuseMap.h"

#include "Engine/Effects/MapFormats.h"
#include "MapLoading.h"

IDirect3DTexture9* DiffuseMap::Load(IDirect3DDevice9* device, const void* data, UINT size,
                                    const MapLoadInfo& info)
{
    const std::string extension = GetMapFileExtension(info.name);
    D3DFORMAT format = D3DFMT_UNKNOWN; // a DDS file keeps its own
    if (extension == ".png" || extension == ".tga")
        format = ChooseAlphaMapFormat(device);
    else if (extension != ".dds")
        format = ChooseOpaqueMapFormat(device);
    return LoadMapTexture(device, data, size, info, g_MipLevelCounts[kMipDiffuse], format);
}
