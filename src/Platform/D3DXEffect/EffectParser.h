// The effect-file parser: the parameters (with semantics, default values and the
// sampler_state blocks of samplers) and the techniques with their passes, read from
// preprocessed text (EffectPreprocessor.h). Shader functions are left to the HLSL
// compiler; a pass names them with `compile <profile> <function>()`.
//
// The parser works on a flat list of tokens and never recurses into the text, so no
// nesting can exhaust the stack; it stops at the first fault with one error line.
#pragma once

#include "Platform/D3DX9Shader.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Effect {

struct StateAssignment {
    DWORD state;
    DWORD value;
};

struct ParameterDesc {
    std::string name;
    std::string semantic;
    D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    UINT rows = 1, columns = 1, elements = 1;
    std::vector<float> defaults;                // numeric parameters: rows x columns a element
    std::string samplerTexture;                 // samplers: the texture parameter they read
    std::vector<StateAssignment> samplerStates; // samplers: D3DSAMPLERSTATETYPE and value
};

struct ShaderBinding {
    std::string profile; // empty: the pass sets no shader (NULL)
    std::string entry;
};

struct PassDesc {
    std::string name;
    std::vector<StateAssignment> renderStates; // D3DRENDERSTATETYPE and value, in file order
    std::optional<ShaderBinding> vertexShader, pixelShader;
};

struct TechniqueDesc {
    std::string name;
    std::vector<PassDesc> passes;
};

struct EffectDesc {
    std::vector<ParameterDesc> parameters;
    std::vector<TechniqueDesc> techniques;
};

struct ParsedEffect {
    EffectDesc desc;
    std::vector<std::string> errors; // "(line,col): error: text"
};

// `macros`: the object-like macros defined at the end of the text; a state value may
// be one of them.
ParsedEffect ParseEffect(std::string_view text, const std::map<std::string, std::string>& macros);

} // namespace Platform::Effect
