// A diffuse map whose images carry alpha; flag bit 0 thresholds the alpha of images
// that are neither DDS, PNG nor TGA.
#pragma once

#include "Engine/Effects/DiffuseMap.h"

class DiffuseAlphaMap : public DiffuseMap {
public:
    static constexpr int kMapId = 7;

    IDirect3DTexture9* Load(IDirect3DDevice9* device, const void* data, UINT size,
                            const MapLoadInfo& info) override;
    int GetMapId() const override { return kMapId; }
};
