// The lights a light manager has handed to the device, as materials read them for their
// per-light constants. The scene's lights and light manager implement these; the device
// manager holds the manager that updated it last.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

class IShaderLight {
public:
    virtual const D3DLIGHT9& GetD3DLight() const = 0;
    // The light's world transform: its position is the translation row.
    virtual const D3DXMATRIX& GetWorldTransform() const = 0;
    virtual float GetShaderRange() const = 0;
    virtual float GetShaderAttenuationSmooth() const = 0;

protected:
    ~IShaderLight() = default;
};

class IActiveLights {
public:
    // Enabled lights in slot order.
    virtual int GetActiveLightCount() const = 0;
    // index in 0 .. GetActiveLightCount() - 1.
    virtual const IShaderLight& GetActiveShaderLight(int index) const = 0;

protected:
    ~IActiveLights() = default;
};
