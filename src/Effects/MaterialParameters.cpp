// Binding parameter names to codes and the per-pass dispatch on the code.
#include "Engine/Effects/MaterialParameters.h"

#include "Engine/Effects/Technique.h"

#include <utility>

namespace {

using P = EMaterialParameter;

// ViewDirection has a value function but no name: it is never bound.
constexpr std::pair<const char*, EMaterialParameter> kParameterNames[] = {
    {"WorldViewProjectionMatrix", P::WorldViewProjectionMatrix},
    {"ViewProjectionMatrix", P::ViewProjectionMatrix},
    {"WorldViewMatrix", P::WorldViewMatrix},
    {"WorldMatrix", P::WorldMatrix},
    {"InverseWorldMatrix", P::InverseWorldMatrix},
    {"EyePosition", P::EyePosition},
    {"TextureFactor", P::TextureFactor},
    {"InverseTransposeWorldMatrix", P::InverseTransposeWorldMatrix},
    {"NormalizationCubeMap", P::NormalizationCubeMap},
    {"LightPosition", P::LightPosition},
    {"LightRangeValues", P::LightRangeValues},
    {"LightMaterialAmbient", P::LightMaterialAmbient},
    {"LightMaterialDiffuse", P::LightMaterialDiffuse},
    {"LightMaterialSpecular", P::LightMaterialSpecular},
    {"MaterialDiffuse", P::MaterialDiffuse},
    {"EnvironmentType", P::EnvironmentType},
    {"InverseTransposeWorldViewMatrix", P::InverseTransposeWorldViewMatrix},
    {"SpecularType", P::SpecularType},
    {"InverseTransposeViewMatrix", P::InverseTransposeViewMatrix},
    {"FogColor", P::FogColor},
    {"FogDensity", P::FogDensity},
    {"FogLinearParameters", P::FogLinearParameters},
    {"Ambient", P::Ambient},
    {"AmbientColor", P::AmbientColor},
    {"LightRange", P::LightRange},
    {"LightDirection", P::LightDirection},
    {"ShaderLightParameters", P::ShaderLightParameters},
    {"Time", P::Time},
    {"ProjectionMatrix", P::ProjectionMatrix},
    {"ViewMatrix", P::ViewMatrix},
    {"DepthBias", P::DepthBias},
    {"ClipPlane", P::ClipPlane},
};

} // namespace

// Names are resolved to variables and codes here, so Update can walk a short list without
// comparing strings. The list is appended to and not cleared, so bindings from an earlier call
// stay in front of the new ones unless they are emptied elsewhere.
void MaterialParameters::Bind(Technique& technique)
{
    // Assigning by key makes a repeated call harmless for the map: the same name gets the same
    // code again instead of a second entry.
    for (const auto& [name, code] : kParameterNames)
        m_Codes[name] = code;
    // The loop runs over the map, not the table, so each name is tested once. A name the technique
    // does not use gets no binding and costs nothing per pass.
    for (const auto& [name, code] : m_Codes)
        if (technique.IsVariableUsed(name))
            m_Bindings.push_back({technique.GetVariable(name), code});
}

// Needs Bind to have run first; with no bindings it does nothing. Most values are read from the
// device manager or the device during this call, so transforms, material, lights and render states
// must be in place before it. Both lightIndex and inputs are passed through unchanged, and each
// setter picks what it needs.
void MaterialParameters::Update(int lightIndex, const MaterialParameterInputs& inputs)
{
    // UpdateBinding takes a reference, so a binding whose variable lookup gave null has to be
    // skipped here.
    for (const Binding& binding : m_Bindings)
        if (binding.variable)
            UpdateBinding(*binding.variable, binding.code, lightIndex, inputs);
}

// A new parameter needs an enumerator, a row in the name table and a case here. Without the row it
// is never bound, and without the case it is bound but its variable is never written.
void MaterialParameters::UpdateBinding(EffectVariable& variable, EMaterialParameter code, int lightIndex,
                                       const MaterialParameterInputs& inputs)
{
    // Every case returns, so none falls into the next. There is no default: a code without a case
    // leaves the variable as it was.
    switch (code) {
    case P::WorldViewProjectionMatrix:
        return SetWorldViewProjectionMatrix(variable);
    case P::ViewProjectionMatrix:
        return SetViewProjectionMatrix(variable);
    case P::WorldViewMatrix:
        return SetWorldViewMatrix(variable);
    case P::WorldMatrix:
        return SetWorldMatrix(variable);
    case P::InverseWorldMatrix:
        return SetInverseWorldMatrix(variable);
    case P::EyePosition:
        return SetEyePosition(variable);
    case P::TextureFactor:
        return SetTextureFactor(variable, inputs.textureFactor);
    case P::InverseTransposeWorldMatrix:
        return SetInverseTransposeWorldMatrix(variable);
    case P::NormalizationCubeMap:
        return SetNormalizationCubeMap(variable);
    case P::LightPosition:
        return SetLightPosition(variable, inputs.lighting);
    case P::LightRangeValues:
        return SetLightRangeValues(variable, inputs.lighting);
    case P::LightMaterialAmbient:
        return SetLightMaterialAmbient(variable, inputs.lighting);
    case P::LightMaterialDiffuse:
        return SetLightMaterialDiffuse(variable, inputs.lighting);
    case P::LightMaterialSpecular:
        return SetLightMaterialSpecular(variable, inputs.lighting);
    case P::MaterialDiffuse:
        return SetMaterialDiffuse(variable);
    // EnvironmentType and SpecularType share one setter and differ only in which cube flag they
    // pass.
    case P::EnvironmentType:
        return SetMapType(variable, inputs.environmentCube);
    case P::InverseTransposeWorldViewMatrix:
        return SetInverseTransposeWorldViewMatrix(variable);
    case P::SpecularType:
        return SetMapType(variable, inputs.specularCube);
    case P::InverseTransposeViewMatrix:
        return SetInverseTransposeViewMatrix(variable);
    case P::ViewDirection:
        return SetViewDirection(variable);
    case P::FogColor:
        return SetFogColor(variable);
    case P::FogDensity:
        return SetFogDensity(variable);
    case P::FogLinearParameters:
        return SetFogLinearParameters(variable);
    case P::Ambient:
        return SetAmbient(variable);
    case P::AmbientColor:
        return SetAmbientColor(variable);
    // This case and the next two take lightIndex because their single-vector form describes one
    // chosen active light. The other light parameters take the lighting flag instead.
    case P::LightRange:
        return SetLightRange(variable, lightIndex);
    case P::LightDirection:
        return SetLightDirection(variable, lightIndex);
    case P::ShaderLightParameters:
        return SetShaderLightParameters(variable, lightIndex);
    case P::Time:
        return SetTime(variable, inputs.time);
    case P::ProjectionMatrix:
        return SetProjectionMatrix(variable);
    case P::ViewMatrix:
        return SetViewMatrix(variable);
    case P::DepthBias:
        return SetDepthBias(variable);
    case P::ClipPlane:
        return SetClipPlane(variable);
    }
}

// Gives the array kept for one kind of parameter, resized to the wanted length. Elements that
// survive the resize keep their old values, so the caller must write every one of them. Separate
// arrays per kind keep, for instance, light positions intact while light directions are being
// filled.
std::vector<D3DXVECTOR4>& MaterialParameters::Scratch(ScratchArray which, size_t size)
{
    std::vector<D3DXVECTOR4>& scratch = m_Scratch[which];
    scratch.resize(size);
    return scratch;
}

// Call this after the array is completely filled. The variable receives a pointer into m_Scratch,
// so the array must outlive its use, and a later Scratch call for the same kind may move or
// overwrite the elements.
void MaterialParameters::StoreScratch(EffectVariable& variable, ScratchArray which)
{
    const std::vector<D3DXVECTOR4>& scratch = m_Scratch[which];
    variable.SetVectorArray(scratch.data(), static_cast<unsigned>(scratch.size()));
}
