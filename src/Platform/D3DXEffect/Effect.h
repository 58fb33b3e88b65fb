// The compiled effect: parameters with their current values, and the passes of the
// techniques with their render states and device shaders.
#pragma once

#include "Platform/D3DX9Effect.h"
#include "Platform/D3DXEffect/EffectParser.h"
#include "Platform/Shaders/ConstantTable.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform::Effect {

// A shader of a pass on the device, with the table that says where its parameters go.
struct CompiledShader {
    IDirect3DVertexShader9* vertex = nullptr; // one of the two, owned
    IDirect3DPixelShader9* pixel = nullptr;
    ShaderConstantTableData table;

    CompiledShader() = default;
    CompiledShader(const CompiledShader&) = delete;
    CompiledShader& operator=(const CompiledShader&) = delete;
    ~CompiledShader()
    {
        if (vertex != nullptr)
            vertex->Release();
        if (pixel != nullptr)
            pixel->Release();
    }
};

struct CompiledPass {
    std::vector<StateAssignment> renderStates;
    bool setsVertexShader = false, setsPixelShader = false;
    std::shared_ptr<CompiledShader> vertexShader, pixelShader; // null: the pass sets none (NULL)
};

// Creates the effect for `desc`, whose shaders are already compiled into `passes`
// (technique-major). Takes ownership of the shaders.
ID3DXEffect* MakeEffect(IDirect3DDevice9* device, EffectDesc desc,
                        std::vector<std::vector<CompiledPass>> passes);

} // namespace Platform::Effect
