/*
 * Loads an alpha map, leaving a DDS file in its own format, and thresholds the alpha unless the
 * extension is one whose authored alpha is kept. A failed load returns null.
 */
#include "Engine/Effects/AlphaMap.h"

#include "Engine/Effects/MapAlpha.h"
#include "Engine/Effects/MapFormats.h"
#include "MapKindFormats.h"
#include "MapLoading.h"

IDirect3DTexture9* AlphaMap::Load(IDirect3DDevice9* device, const void* data, UINT size,
                                  const MapLoadInfo& info)
{
    const D3DFORMAT format = EndsWithDdsAnyCase(info.name) ? D3DFMT_UNKNOWN : ChooseAlphaMapFormat(device);
    IDirect3DTexture9* texture =
        LoadMapTexture(device, data, size, info, g_MipLevelCounts[kMipAlpha], format);
    if (texture != nullptr && !KeepsAuthoredAlpha(GetMapFileExtension(info.name)))
        ThresholdAlpha(texture, false);
    return texture;
}
