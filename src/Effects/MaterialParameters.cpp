// Binding parameter names to codes and the per-pass dispatch on the code.
#include "Engine/Effects/MaterialParameters.h"

#include "Engine/Effects/Technique.h"

#include <utility>

namespace {

// Code 19 (the camera's view direction) has a value function but no name: it is never bound.
constexpr std::pair<const char*, int> kParameterNames[] = {
    {"WorldViewProjectionMatrix", 0},
    {"ViewProjectionMatrix", 1},
    {"WorldViewMatrix", 2},
    {"WorldMatrix", 3},
    {"InverseWorldMatrix", 4},
    {"EyePosition", 5},
    {"TextureFactor", 6},
    {"InverseTransposeWorldMatrix", 7},
    {"NormalizationCubeMap", 8},
    {"LightPosition", 9},
    {"LightRangeValues", 10},
    {"LightMaterialAmbient", 11},
    {"LightMaterialDiffuse", 12},
    {"LightMaterialSpecular", 13},
    {"MaterialDiffuse", 14},
    {"EnvironmentType", 15},
    {"InverseTransposeWorldViewMatrix", 16},
    {"SpecularType", 17},
    {"InverseTransposeViewMatrix", 18},
    {"FogColor", 20},
    {"FogDensity", 21},
    {"FogLinearParameters", 22},
    {"Ambient", 23},
    {"AmbientColor", 24},
    {"LightRange", 25},
    {"LightDirection", 26},
    {"ShaderLightParameters", 27},
    {"Time", 28},
    {"ProjectionMatrix", 29},
    {"ViewMatrix", 30},
    {"DepthBias", 31},
    {"ClipPlane", 32},
};

} // namespace

void MaterialParameters::Bind(Technique& technique)
{
    for (const auto& [name, code] : kParameterNames)
        m_Codes[name] = code;
    for (const auto& [name, code] : m_Codes)
        if (technique.IsVariableUsed(name))
            m_Bindings.push_back({technique.GetVariable(name), code});
}

void MaterialParameters::Update(int lightIndex, const MaterialParameterInputs& inputs)
{
    for (const Binding& binding : m_Bindings)
        if (binding.variable)
            UpdateBinding(*binding.variable, binding.code, lightIndex, inputs);
}

void MaterialParameters::UpdateBinding(EffectVariable& variable, int code, int lightIndex,
                                       const MaterialParameterInputs& inputs)
{
    switch (code) {
    case 0:
        return SetWorldViewProjectionMatrix(variable);
    case 1:
        return SetViewProjectionMatrix(variable);
    case 2:
        return SetWorldViewMatrix(variable);
    case 3:
        return SetWorldMatrix(variable);
    case 4:
        return SetInverseWorldMatrix(variable);
    case 5:
        return SetEyePosition(variable);
    case 6:
        return SetTextureFactor(variable, inputs.textureFactor);
    case 7:
        return SetInverseTransposeWorldMatrix(variable);
    case 8:
        return SetNormalizationCubeMap(variable);
    case 9:
        return SetLightPosition(variable, inputs.lighting);
    case 10:
        return SetLightRangeValues(variable, inputs.lighting);
    case 11:
        return SetLightMaterialAmbient(variable, inputs.lighting);
    case 12:
        return SetLightMaterialDiffuse(variable, inputs.lighting);
    case 13:
        return SetLightMaterialSpecular(variable, inputs.lighting);
    case 14:
        return SetMaterialDiffuse(variable);
    case 15:
        return SetMapType(variable, inputs.environmentCube);
    case 16:
        return SetInverseTransposeWorldViewMatrix(variable);
    case 17:
        return SetMapType(variable, inputs.specularCube);
    case 18:
        return SetInverseTransposeViewMatrix(variable);
    case 19:
        return SetViewDirection(variable);
    case 20:
        return SetFogColor(variable);
    case 21:
        return SetFogDensity(variable);
    case 22:
        return SetFogLinearParameters(variable);
    case 23:
        return SetAmbient(variable);
    case 24:
        return SetAmbientColor(variable);
    case 25:
        return SetLightRange(variable, lightIndex);
    case 26:
        return SetLightDirection(variable, lightIndex);
    case 27:
        return SetShaderLightParameters(variable, lightIndex);
    case 28:
        return SetTime(variable, inputs.time);
    case 29:
        return SetProjectionMatrix(variable);
    case 30:
        return SetViewMatrix(variable);
    case 31:
        return SetDepthBias(variable);
    case 32:
        return SetClipPlane(variable);
    default:
        return;
    }
}

std::vector<D3DXVECTOR4>& MaterialParameters::Scratch(ScratchArray which, size_t size)
{
    std::vector<D3DXVECTOR4>& scratch = m_Scratch[which];
    scratch.resize(size);
    return scratch;
}

void MaterialParameters::StoreScratch(EffectVariable& variable, ScratchArray which)
{
    const std::vector<D3DXVECTOR4>& scratch = m_Scratch[which];
    variable.SetVectorArray(scratch.data(), static_cast<unsigned>(scratch.size()));
}
