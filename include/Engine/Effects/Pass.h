// One pass of a technique: lists of render, texture-stage and sampler states, stage
// textures, transforms, shader variants and shader constants, every entry bound to an
// EffectVariable that is read each time the pass is applied.
//
// Entries that name a variable share the technique's cell; literal values get a local
// cell of their own. Copying a pass shares the cells and takes new references to the
// shaders and declarations. Applying goes through the device manager's caches, so a pass
// whose states, textures and shaders are unchanged makes no device call.
#pragma once

#include "Engine/Effects/EffectVariable.h"
#include "Engine/Utils/ComReference.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

enum ShaderConstantType {
    SCTFloat4 = 0,
    SCTMatrix = 1,
    SCTMatrixArray = 2,
    SCTMatrixArray4x3 = 3,
    SCTFloat4Array = 4,
};

enum RequiredVertexData {
    RVDPosition = 0,
    RVDNormal = 1,
    RVDTexCoord = 2,
    RVDTangent = 3,
    RVDBinormal = 4,
    RVDCount = 5,
};

class CDeviceManager;

using EffectVariablePtr = std::shared_ptr<EffectVariable>;

// A technique's cell for one variable name and the tuning names of its four components.
struct VariableSlot {
    EffectVariablePtr variable;
    std::string tuningNames[4];
};
using VariableTable = std::unordered_map<std::string, VariableSlot>;

class Pass {
public:
    struct StageStateEntry {
        DWORD stage;
        DWORD state;
        EffectVariablePtr variable;
    };
    struct RenderStateEntry {
        DWORD state;
        EffectVariablePtr variable;
    };
    struct TextureEntry {
        DWORD stage;
        EffectVariablePtr variable;
    };
    struct TransformEntry {
        D3DTRANSFORMSTATETYPE state;
        EffectVariablePtr variable;
    };
    struct PixelShaderVariant {
        DWORD selectorValue;
        EffectVariablePtr selector; // null: the variant always matches
        ComReference<IDirect3DPixelShader9> shader;
    };
    struct VertexShaderVariant {
        DWORD selectorValue;
        EffectVariablePtr selector;
        ComReference<IDirect3DVertexShader9> shader;
        ComReference<IDirect3DVertexDeclaration9> declaration;
    };
    struct ConstantEntry {
        DWORD firstRegister;
        ShaderConstantType type;
        EffectVariablePtr variable;
        DWORD arraySize;
    };

    // A null variable gives the entry a local cell holding the literal value.
    void AddTextureStageState(DWORD stage, DWORD state, DWORD value, const EffectVariablePtr& variable);
    void AddSamplerState(DWORD sampler, DWORD state, DWORD value, const EffectVariablePtr& variable);
    void AddRenderState(DWORD state, DWORD value, const EffectVariablePtr& variable);
    void AddTexture(DWORD stage, const EffectVariablePtr& variable);
    void AddTransform(D3DTRANSFORMSTATETYPE state, const EffectVariablePtr& variable);

    // The entry takes its own references to the shader and the declaration.
    void AddPixelShader(IDirect3DPixelShader9* shader, DWORD selectorValue,
                        const EffectVariablePtr& selector);
    void AddVertexShader(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration,
                         DWORD selectorValue, const EffectVariablePtr& selector);

    // Shares the variable.
    void AddPixelShaderConstant(DWORD firstRegister, ShaderConstantType type,
                                const EffectVariablePtr& variable, DWORD arraySize);
    void AddVertexShaderConstant(DWORD firstRegister, ShaderConstantType type,
                                 const EffectVariablePtr& variable, DWORD arraySize);
    // Copies a literal into a local cell; array size 0.
    void AddPixelShaderConstant(DWORD firstRegister, ShaderConstantType type, const EffectVariable& literal);
    void AddVertexShaderConstant(DWORD firstRegister, ShaderConstantType type, const EffectVariable& literal);

    // Position, Normal, TexCoord, Tangent, Binormal (exact case); other names count as Position.
    void SetRequiredVertexData(const std::vector<std::string>& semanticNames);
    bool NeedsTangents() const { return m_RequiredVertexData.test(RVDTangent); }
    const std::bitset<RVDCount>& GetRequiredVertexData() const { return m_RequiredVertexData; }

    // Sets every entry on the device: states through the device manager's cache.
    void Apply() const;
    // Points every entry whose variable name is in the table at the table's cell.
    void BindVariables(const VariableTable& variables);
    void Clear();

    const std::vector<StageStateEntry>& GetTextureStageStates() const { return m_TextureStageStates; }
    const std::vector<StageStateEntry>& GetSamplerStates() const { return m_SamplerStates; }
    const std::vector<RenderStateEntry>& GetRenderStates() const { return m_RenderStates; }
    const std::vector<TextureEntry>& GetTextures() const { return m_Textures; }
    const std::vector<TransformEntry>& GetTransforms() const { return m_Transforms; }
    const std::vector<PixelShaderVariant>& GetPixelShaders() const { return m_PixelShaders; }
    const std::vector<VertexShaderVariant>& GetVertexShaders() const { return m_VertexShaders; }
    const std::vector<ConstantEntry>& GetPixelShaderConstants() const { return m_PixelShaderConstants; }
    const std::vector<ConstantEntry>& GetVertexShaderConstants() const { return m_VertexShaderConstants; }

private:
    // Kept up to date by the Add functions, so that applying need not look for it.
    void NoteStageUsed(DWORD stage) { m_HighestStage = std::max(m_HighestStage, static_cast<int>(stage)); }
    void DisableStagesAfter(int stage) const;
    void ApplyPixelShader(CDeviceManager& manager) const;
    void ApplyVertexShader(CDeviceManager& manager) const;

    std::vector<StageStateEntry> m_TextureStageStates;
    std::vector<StageStateEntry> m_SamplerStates;
    std::vector<RenderStateEntry> m_RenderStates;
    std::vector<TextureEntry> m_Textures;
    std::vector<TransformEntry> m_Transforms;
    std::vector<PixelShaderVariant> m_PixelShaders;
    std::vector<VertexShaderVariant> m_VertexShaders;
    std::vector<ConstantEntry> m_PixelShaderConstants;
    std::vector<ConstantEntry> m_VertexShaderConstants;
    std::bitset<RVDCount> m_RequiredVertexData;
    int m_HighestStage = -1; // of the texture-stage states, sampler states and textures
};
