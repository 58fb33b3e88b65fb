// Light maps (usually on the second texture-coordinate set).
#pragma once

#include "Engine/Effects/Map.h"

class LightMap : public Map {
public:
    static constexpr int kMapId = 6;

    IDirect3DTexture9* Load(IDirect3DDevice9* device, const void* data, UINT size,
                            const MapLoadInfo& info) override;
    int GetMapId() const override { return kMapId; }
};
