// What the grass and leaf vertex shaders share: the sine series and phase fix their
// waves are computed with, and the small helpers that hand vectors and matrices to
// the device's vertex-shader constants.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

namespace WaveShaderConstants {

constexpr UINT kMatrixRegisters = 4;
constexpr float kPi = 3.14159265358979f;
// The sine series the shaders evaluate: its x^3 to x^9 terms.
constexpr float kSineCoefficients[4] = {-0.16161616f, 0.0083333f, -0.00019841f, 0.0000027557310f};
constexpr float kPhaseFixFactor = 1.07f;

inline void SetVector(IDirect3DDevice9* device, UINT reg, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    device->SetVertexShaderConstantF(reg, values, 1);
}

inline void SetVector(IDirect3DDevice9* device, UINT reg, const D3DXVECTOR4& value)
{
    device->SetVertexShaderConstantF(reg, &value.x, 1);
}

// Shaders multiply row vectors by columns: matrices go in transposed.
inline void SetTransposed(IDirect3DDevice9* device, UINT reg, const D3DXMATRIX& matrix)
{
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &matrix);
    device->SetVertexShaderConstantF(reg, &transposed._11, kMatrixRegisters);
}

} // namespace WaveShaderConstants
