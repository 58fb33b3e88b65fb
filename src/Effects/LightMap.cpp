/*
 * Loads light map images with their own mip count setting; a .dds name passes D3DFMT_UNKNOWN,
 * others a format chosen for the device.
 */
#include "Engine/Effects/LightMap.h"

#include "Engine/Effects/MapFormats.h"
#include "MapLoading.h"

IDirect3DTexture9* LightMap::Load(IDirect3DDevice9* device, const void* data, UINT size,
                                  const MapLoadInfo& info)
{
    const D3DFORMAT format =
        GetMapFileExtension(info.name) == ".dds" ? D3DFMT_UNKNOWN : ChooseLightMapFormat(device);
    return LoadMapTexture(device, data, size, info, g_MipLevelCounts[kMipLight], format);
}
