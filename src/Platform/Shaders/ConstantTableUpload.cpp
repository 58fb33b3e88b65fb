/*
 * Sends packed float registers to the device call that fits the register set and the shader stage.
 * Float registers pass straight through, while integer and boolean ones are first converted into a
 * temporary array. The device's result is returned unchanged.
 */
#include "Platform/Shaders/ConstantTableUpload.h"

#include "Platform/D3D9.h"

namespace Platform {

HRESULT UploadShaderConstants(IDirect3DDevice9* device, bool pixelShader, D3DXREGISTER_SET set, UINT start,
                              const std::vector<float>& registers)
{
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    // Whole registers only; up to three trailing values are left out.
    const UINT count = static_cast<UINT>(registers.size() / 4);
    switch (set) {
    case D3DXRS_FLOAT4:
        return pixelShader ? device->SetPixelShaderConstantF(start, registers.data(), count)
                           : device->SetVertexShaderConstantF(start, registers.data(), count);
    case D3DXRS_INT4: {
        // Conversion drops the fraction, so 2.7 becomes 2.
        std::vector<int> values(registers.begin(), registers.end());
        return pixelShader ? device->SetPixelShaderConstantI(start, values.data(), count)
                           : device->SetVertexShaderConstantI(start, values.data(), count);
    }
    case D3DXRS_BOOL: {
        std::vector<BOOL> values;
        for (UINT r = 0; r < count; ++r)
            values.push_back(registers[r * 4] != 0.0f ? TRUE : FALSE);
        return pixelShader ? device->SetPixelShaderConstantB(start, values.data(), count)
                           : device->SetVertexShaderConstantB(start, values.data(), count);
    }
    default:
        // Sampler registers hold no values and end here.
        return D3DERR_INVALIDCALL;
    }
}

} // namespace Platform
