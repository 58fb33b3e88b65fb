// Writes packed constant registers into a device (ID3DXConstantTable's setters).
#pragma once

#include "Platform/D3DX9Shader.h"

#include <vector>

namespace Platform {

// `registers` holds four values a register, starting at `start`. Integer registers take
// the values converted to integers, boolean registers their x values as TRUE or FALSE.
HRESULT UploadShaderConstants(IDirect3DDevice9* device, bool pixelShader, D3DXREGISTER_SET set, UINT start,
                              const std::vector<float>& registers);

} // namespace Platform
