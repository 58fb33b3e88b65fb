// The diffuse, second and third diffuse and bump slots: a plain map with an 8-bit
// value that the material uses as the alpha of its texture factor.
#pragma once

#include "Engine/Effects/Map.h"

class DiffuseMap : public Map {
public:
    static constexpr int kMapId = 0;

    IDirect3DTexture9* Load(IDirect3DDevice9* device, const void* data, UINT size,
                            const MapLoadInfo& info) override;
    int GetMapId() const override { return kMapId; }
    virtual void SetValue(uint8_t value) { m_Value = value; }
    virtual uint8_t GetValue() const { return m_Value; }

protected:
    uint8_t m_Value = 255;
};
