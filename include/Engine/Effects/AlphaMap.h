// The alpha and environment-alpha slots.
#pragma once

#include "Engine/Effects/Map.h"

// Answers with a per-object map id, so a derived class can share its loading.
class AlphaMap : public Map {
public:
    static constexpr int kDefaultMapId = 5;

    IDirect3DTexture9* Load(IDirect3DDevice9* device, const void* data, UINT size,
                            const MapLoadInfo& info) override;
    int GetMapId() const override { return m_MapId; }

protected:
    // Change it only before loading, since cached textures are keyed by it.
    int32_t m_MapId = kDefaultMapId;
};
