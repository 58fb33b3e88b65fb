// The per-frame values that effect descriptions name: transforms, camera, fog, ambient
// light, the scene's lights, time, clip plane and the normalization cube map.
//
// A material binds every such name its technique uses to its parameter code once, when
// the technique is prepared or changed, and recomputes the bound values before each pass
// with a switch on the code. Array-valued light parameters are gathered in scratch
// arrays owned here and copied into the array variables, so one scratch array may serve
// the variables of several techniques.
//
// Sources: the device manager (cached transforms, render states, light slots, the light
// manager it holds), the camera applied last, and the device (material, clip plane).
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

// The parameter codes. The numbers are the codes the material system has always used.
enum class EMaterialParameter {
    WorldViewProjectionMatrix = 0,
    ViewProjectionMatrix = 1,
    WorldViewMatrix = 2,
    WorldMatrix = 3,
    InverseWorldMatrix = 4,
    EyePosition = 5,
    TextureFactor = 6,
    InverseTransposeWorldMatrix = 7,
    NormalizationCubeMap = 8,
    LightPosition = 9,
    LightRangeValues = 10,
    LightMaterialAmbient = 11,
    LightMaterialDiffuse = 12,
    LightMaterialSpecular = 13,
    MaterialDiffuse = 14,
    EnvironmentType = 15,
    InverseTransposeWorldViewMatrix = 16,
    SpecularType = 17,
    InverseTransposeViewMatrix = 18,
    ViewDirection = 19, // has a value function but no name: never bound
    FogColor = 20,
    FogDensity = 21,
    FogLinearParameters = 22,
    Ambient = 23,
    AmbientColor = 24,
    LightRange = 25,
    LightDirection = 26,
    ShaderLightParameters = 27,
    Time = 28,
    ProjectionMatrix = 29,
    ViewMatrix = 30,
    DepthBias = 31,
    ClipPlane = 32,
};

class MaterialParameters {
public:
    struct Binding {
        EffectVariablePtr variable;
        EMaterialParameter code = EMaterialParameter::WorldViewProjectionMatrix;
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
    const std::map<std::string, EMaterialParameter>& GetCodes() const { return m_Codes; }

private:
    // One scratch array per array-valued light parameter.
    enum ScratchArray {
        ScratchLightRange,
        ScratchLightDirection,
        ScratchShaderLightParameters,
        ScratchLightPosition,
        ScratchLightMaterialDiffuse,
        ScratchLightMaterialSpecular,
        ScratchLightMaterialAmbient,
        ScratchLightRangeValues,
        ScratchCount,
    };

    void UpdateBinding(EffectVariable& variable, EMaterialParameter code, int lightIndex,
                       const MaterialParameterInputs& inputs);

    // Transforms (MaterialParametersMatrices.cpp). "InverseTranspose" values are stored
    // untransposed: every other matrix reaches the shaders transposed.
    static void SetWorldViewProjectionMatrix(EffectVariable& variable);
    static void SetViewProjectionMatrix(EffectVariable& variable);
    static void SetWorldViewMatrix(EffectVariable& variable);
    static void SetWorldMatrix(EffectVariable& variable);
    static void SetInverseWorldMatrix(EffectVariable& variable);
    static void SetInverseTransposeWorldMatrix(EffectVariable& variable);
    static void SetInverseTransposeWorldViewMatrix(EffectVariable& variable);
    static void SetInverseTransposeViewMatrix(EffectVariable& variable);
    static void SetProjectionMatrix(EffectVariable& variable);
    static void SetViewMatrix(EffectVariable& variable);

    // Camera, device material and maps (MaterialParametersScene.cpp).
    static void SetEyePosition(EffectVariable& variable);
    static void SetViewDirection(EffectVariable& variable);
    static void SetTextureFactor(EffectVariable& variable, DWORD textureFactor);
    static void SetNormalizationCubeMap(EffectVariable& variable);
    static void SetMaterialDiffuse(EffectVariable& variable);
    // EnvironmentType and SpecularType: 3 for a cube texture, else 2.
    static void SetMapType(EffectVariable& variable, bool cube);

    // Render states, time and clip plane (MaterialParametersScene.cpp).
    static void SetFogColor(EffectVariable& variable);
    static void SetFogDensity(EffectVariable& variable);
    static void SetFogLinearParameters(EffectVariable& variable);
    static void SetAmbient(EffectVariable& variable);
    static void SetAmbientColor(EffectVariable& variable);
    static void SetTime(EffectVariable& variable, float time);
    static void SetDepthBias(EffectVariable& variable);
    static void SetClipPlane(EffectVariable& variable);

    // Lights (MaterialParametersLights.cpp). A float4-array variable gets the value of
    // every active light in a scratch array; any other gets one vector.
    void SetLightPosition(EffectVariable& variable, bool lighting);
    void SetLightRangeValues(EffectVariable& variable, bool lighting);
    void SetLightMaterialAmbient(EffectVariable& variable, bool lighting);
    void SetLightMaterialDiffuse(EffectVariable& variable, bool lighting);
    void SetLightMaterialSpecular(EffectVariable& variable, bool lighting);
    void SetLightRange(EffectVariable& variable, int lightIndex);
    void SetLightDirection(EffectVariable& variable, int lightIndex);
    void SetShaderLightParameters(EffectVariable& variable, int lightIndex);

    // Resizes the scratch array (no reallocation when the size stays) and returns it.
    std::vector<D3DXVECTOR4>& Scratch(ScratchArray which, size_t size);
    // Hands the scratch array to the variable.
    void StoreScratch(EffectVariable& variable, ScratchArray which);

    std::map<std::string, EMaterialParameter> m_Codes;
    std::vector<Binding> m_Bindings;
    std::array<std::vector<D3DXVECTOR4>, ScratchCount> m_Scratch;
};
