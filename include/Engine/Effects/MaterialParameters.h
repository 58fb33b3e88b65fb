// The per-frame values that effect descriptions name: transforms, camera, fog, ambient
// light, the scene's lights, time, clip plane and the normalization cube map.
//
// A material binds every such name its technique uses to a small integer code once, when
// the technique is prepared or changed, and recomputes the bound values before each pass
// with a switch on the code. Array-valued light parameters are written into scratch
// arrays owned here; the array variables point into them, so they live as long as the
// material that holds this object.
#pragma once

#include "Engine/Effects/Pass.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class Technique;

// What the owning material knows and the parameters need, gathered once per pass.
struct MaterialParameterInputs {
    // The current technique is drawn once per light: the per-light single forms are
    // then set by the light pass itself.
    bool lighting = false;
    // The texture factor, already shifted into the alpha byte.
    DWORD textureFactor = 0;
    // The Environment and Specular maps hold cube textures.
    bool environmentCube = false;
    bool specularCube = false;
    // The material's own timer, in seconds.
    float time = 0.0f;
};

class MaterialParameters {
public:
    struct Binding {
        EffectVariablePtr variable;
        int code = 0;
    };

    // Writes the parameter names with their codes into the code table and appends a
    // binding for each name the technique uses, in name order.
    void Bind(Technique& technique);
    // Forgets the bindings (the code table stays).
    void ClearBindings() { m_Bindings.clear(); }
    // Computes every bound parameter; lightIndex picks the active light for the
    // per-light parameters (outside the active lights they are left unchanged).
    void Update(int lightIndex, const MaterialParameterInputs& inputs);

    const std::vector<Binding>& GetBindings() const { return m_Bindings; }
    const std::map<std::string, int>& GetCodes() const { return m_Codes; }

private:
    std::map<std::string, int> m_Codes;
    std::vector<Binding> m_Bindings;
};
