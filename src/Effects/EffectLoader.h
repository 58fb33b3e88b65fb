// Reads an effect description (XML) into the techniques and passes of an Effect.
//
// Problems become texts in the message list and the load goes on with the next element;
// the caller logs the messages. A shader or declaration that compiled but that the
// device refuses drops the technique being read. Main thread only; one load per loader.
#pragma once

#include "Engine/Effects/Effect.h"
#include "Engine/Utils/ComReference.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

// The text of the element's first child when that is text (CDATA included), else "".
std::string GetElementText(const TiXmlElement* element);
// Each error line that names "(line,col):" followed by the compiled line and a caret
// under the column; other error lines are left out.
std::string AnnotateCompileErrors(const std::string& compiledText, const std::string& errorText);

struct SamplerDeclaration {
    int stage;
    std::string name;
};

struct ShaderConstantDeclaration {
    int firstRegister;
    std::string type; // as written
    std::string name;
    int elementCount; // float4 rows for MatrixArray4x3
};

struct VertexShaderLink {
    ComReference<IDirect3DVertexShader9> shader;
    std::vector<std::string> semanticNames;
    ComReference<IDirect3DVertexDeclaration9> declaration;
};

class EffectLoader {
public:
    explicit EffectLoader(Effect* effect = nullptr);
    ~EffectLoader();
    EffectLoader(const EffectLoader&) = delete;
    EffectLoader& operator=(const EffectLoader&) = delete;

    bool Load(const char* text, size_t length, Effect& effect);
    // A disk path, not through the storage.
    bool LoadFile(const std::string& path, Effect& effect);
    // True when the document held at least one Effect element.
    bool ReadDocument(const TiXmlDocument& document);

    void ReadCondition(const TiXmlElement* condition);
    void ReadConditionTexture(const TiXmlElement* texture);
    bool ReadConditionText(const std::string& text, Effect& effect);
    bool ReadNameText(const std::string& text, Effect& effect);

    void GetMessages(std::vector<std::string>& messages) const;
    const std::vector<std::string>& GetMessages() const { return m_Messages; }
    void AddMessage(const std::string& text) { m_Messages.push_back(text); }

    // The sources handed to the HLSL compiler: generated declarations, then the text.
    std::string MakeVertexShaderSource(const std::string& text) const;
    std::string MakePixelShaderSource(const std::string& text) const;

private:
    [[gnu::format(printf, 2, 3)]] void AddMessagef(const char* format, ...);
    bool MissingAttribute(const TiXmlElement* element, const char* attribute);

    void ReadEffect(const TiXmlElement* effect);
    void ReadTechnique(const TiXmlElement* technique);
    bool ReadTechniqueChildren(const TiXmlElement* technique);
    void ReadPass(const TiXmlElement* pass);
    void ReadStage(const TiXmlElement* stage, int stageNumber);
    struct StateEntry {
        DWORD state = 0;
        DWORD value = 0;
        EffectVariablePtr variable;
    };
    using StateNameLookUp = DWORD (*)(const std::string&, std::string&);
    using StateValueParser = DWORD (*)(DWORD, const std::string&, std::string&);
    bool ReadStateElement(const TiXmlElement* element, StateNameLookUp lookUp, StateValueParser parse,
                          StateEntry& entry);
    void ReadTextureStageState(const TiXmlElement* element, int stage);
    void ReadSamplerState(const TiXmlElement* element, int stage);
    void ReadRenderState(const TiXmlElement* element);
    void ReadStageTexture(const TiXmlElement* element, int stage);
    void ReadTransform(const TiXmlElement* element);
    EffectVariablePtr ReferenceVariable(const std::string& name);

    void ReadVertexShaderConstant(const TiXmlElement* element);
    void ReadPixelShaderConstant(const TiXmlElement* element);
    struct ConstantKind;
    void ReadShaderConstant(const TiXmlElement* element, const ConstantKind& kind);

    void ReadVertexShader(const TiXmlElement* element);
    void ReadPixelShader(const TiXmlElement* element);
    void ResetSelector(const TiXmlElement* shaderElement);
    void ReadMatch(const TiXmlElement* element);
    EffectVariablePtr ResolveSelector();
    void ReadDeclaration(const TiXmlElement* element);
    void ReadStream(const TiXmlElement* element);
    void ReadStreamRegister(const TiXmlElement* element);
    void BuildVertexShader(const TiXmlElement* code);
    void BuildPixelShader(const TiXmlElement* code);
    struct CompiledCode;
    CompiledCode CompileCode(const TiXmlElement* code, bool vertex);

    std::vector<std::string> m_Messages;
    Effect* m_pEffect;
    Technique m_Technique;
    Pass m_Pass;
    int32_t m_PassNumber = 0;
    uint16_t m_StreamNumber = 0;
    std::vector<D3DVERTEXELEMENT9> m_VertexElements;
    bool m_bDeclarationRead = false;
    std::vector<std::string> m_SemanticNames;
    std::map<BYTE, BYTE> m_UsageCounters;
    uint16_t m_StreamOffset = 0;
    std::string m_ShaderName;
    int32_t m_NextVertexRegister = 0;
    int32_t m_NextPixelRegister = 0;
    std::map<std::string, VertexShaderLink> m_VertexShaderLinks;
    std::map<std::string, ComReference<IDirect3DPixelShader9>> m_PixelShaderLinks;
    std::string m_SelectorName;
    uint32_t m_SelectorValue = 0;
    int32_t m_SelectorDefault = -1;
    std::vector<ShaderConstantDeclaration> m_VertexConstantDeclarations;
    std::vector<ShaderConstantDeclaration> m_PixelConstantDeclarations;
    std::vector<SamplerDeclaration> m_SamplerDeclarations;
};
