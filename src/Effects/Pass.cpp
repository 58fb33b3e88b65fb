/*
 * Collects the device settings of one pass as lists of entries that point at EffectVariable cells,
 * whose values are read when the pass is applied. A setting given as a plain value gets a local
 * cell of its own, so fixed and variable settings take the same path later. BindVariables
 * exchanges cells by name for those in a technique's table, which is how a copied technique stops
 * sharing variables with its source. Entries are appended and applied in that order, so for a
 * repeated state the later one wins.
 */
#include "Engine/Effects/Pass.h"

namespace {

EffectVariablePtr LocalVariable(const char* name)
{
    return std::make_shared<EffectVariable>(name, "");
}

// A given variable takes precedence, and value is then ignored.
EffectVariablePtr OrLocalDWORD(const EffectVariablePtr& variable, const char* localName, DWORD value)
{
    if (variable)
        return variable;
    EffectVariablePtr local = LocalVariable(localName);
    local->SetDWORD(value);
    return local;
}

// Assigns the literal into a new cell, so the entry does not refer to the caller's object
// afterwards.
EffectVariablePtr LocalCopy(const char* localName, const EffectVariable& literal)
{
    EffectVariablePtr local = LocalVariable(localName);
    *local = literal;
    return local;
}

// The table's cell for the variable's name, else the variable itself.
void Rebind(EffectVariablePtr& variable, const VariableTable& variables)
{
    if (!variable)
        return;
    const auto found = variables.find(variable->GetName());
    if (found != variables.end())
        variable = found->second.variable;
}

template <typename Entries> void RebindAll(Entries& entries, const VariableTable& variables)
{
    for (auto& entry : entries)
        Rebind(entry.variable, variables);
}

template <typename Variants> void RebindSelectors(Variants& variants, const VariableTable& variables)
{
    for (auto& variant : variants)
        Rebind(variant.selector, variables);
}

} // namespace

void Pass::AddTextureStageState(DWORD stage, DWORD state, DWORD value, const EffectVariablePtr& variable)
{
    m_TextureStageStates.push_back({stage, state, OrLocalDWORD(variable, "LocalTextureStageState", value)});
    NoteStageUsed(stage);
}

void Pass::AddSamplerState(DWORD sampler, DWORD state, DWORD value, const EffectVariablePtr& variable)
{
    // Samplers and texture stages share one numbering here, so the sampler is noted as a used
    // stage.
    m_SamplerStates.push_back({sampler, state, OrLocalDWORD(variable, "LocalSamplerState", value)});
    NoteStageUsed(sampler);
}

void Pass::AddRenderState(DWORD state, DWORD value, const EffectVariablePtr& variable)
{
    m_RenderStates.push_back({state, OrLocalDWORD(variable, "LocalRenderState", value)});
}

void Pass::AddTexture(DWORD stage, const EffectVariablePtr& variable)
{
    EffectVariablePtr cell = variable;
    // Without a variable the entry holds a null texture, so applying the pass unbinds the stage
    // instead of leaving an earlier texture there.
    if (!cell) {
        cell = LocalVariable("LocalTexture");
        cell->SetTexture(nullptr);
    }
    m_Textures.push_back({stage, cell});
    NoteStageUsed(stage);
}

void Pass::AddTransform(D3DTRANSFORMSTATETYPE state, const EffectVariablePtr& variable)
{
    m_Transforms.push_back({state, variable ? variable : LocalVariable("LocalTransformationVariable")});
}

// Variants are tried in the order they were added. One with an empty selector matches whatever its
// value, so it belongs last: variants added after it cannot be chosen.
void Pass::AddPixelShader(IDirect3DPixelShader9* shader, DWORD selectorValue,
                          const EffectVariablePtr& selector)
{
    m_PixelShaders.push_back({selectorValue, selector, ComReference<IDirect3DPixelShader9>(shader)});
}

void Pass::AddVertexShader(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration,
                           DWORD selectorValue, const EffectVariablePtr& selector)
{
    m_VertexShaders.push_back({selectorValue, selector, ComReference<IDirect3DVertexShader9>(shader),
                               ComReference<IDirect3DVertexDeclaration9>(declaration)});
}

// The variable must not be empty: unlike the state methods, this one makes no local cell, and the
// upload dereferences the pointer.
void Pass::AddPixelShaderConstant(DWORD firstRegister, ShaderConstantType type,
                                  const EffectVariablePtr& variable, DWORD arraySize)
{
    m_PixelShaderConstants.push_back({firstRegister, type, variable, arraySize});
}

void Pass::AddVertexShaderConstant(DWORD firstRegister, ShaderConstantType type,
                                   const EffectVariablePtr& variable, DWORD arraySize)
{
    m_VertexShaderConstants.push_back({firstRegister, type, variable, arraySize});
}

void Pass::AddPixelShaderConstant(DWORD firstRegister, ShaderConstantType type, const EffectVariable& literal)
{
    m_PixelShaderConstants.push_back(
        {firstRegister, type, LocalCopy("LocalPixelShaderConstant", literal), 0});
}

void Pass::AddVertexShaderConstant(DWORD firstRegister, ShaderConstantType type,
                                   const EffectVariable& literal)
{
    m_VertexShaderConstants.push_back(
        {firstRegister, type, LocalCopy("LocalVertexShaderConstant", literal), 0});
}

// Bits add up over repeated calls. The index in kNames is the bit number, so the table must keep
// the order of the RVD values: "Tangent" sets bit 3. A name that is not in the table sets the
// Position bit.
void Pass::SetRequiredVertexData(const std::vector<std::string>& semanticNames)
{
    static const char* const kNames[RVDCount] = {"Position", "Normal", "TexCoord", "Tangent", "Binormal"};
    for (const std::string& name : semanticNames) {
        size_t bit = RVDPosition;
        for (size_t i = 0; i < RVDCount; ++i)
            if (name == kNames[i])
                bit = i;
        m_RequiredVertexData.set(bit);
    }
}

// Copying a pass copies its pointers, so both copies read the same cells until this runs. Entries
// whose names are missing from the table, normally the local ones, keep the cell they have.
void Pass::BindVariables(const VariableTable& variables)
{
    RebindAll(m_TextureStageStates, variables);
    RebindAll(m_SamplerStates, variables);
    RebindAll(m_RenderStates, variables);
    RebindAll(m_Textures, variables);
    RebindAll(m_Transforms, variables);
    RebindAll(m_PixelShaderConstants, variables);
    RebindAll(m_VertexShaderConstants, variables);
    RebindSelectors(m_PixelShaders, variables);
    RebindSelectors(m_VertexShaders, variables);
}

// Assigning a fresh pass resets every member at once, so a field added to the class later needs no
// extra line here.
void Pass::Clear()
{
    *this = Pass();
}
