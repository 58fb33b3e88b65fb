// The fixed-function elements of a pass: texture-stage, sampler and render states,
// stage textures and transforms.
#include "EffectLoader.h"

#include "EffectDescriptionValues.h"

#include <tinyxml.h>

// Ties the variable to the current pass number in the technique, then returns it for the pass to
// hold. States, stage textures and transforms share this path.
EffectVariablePtr EffectLoader::ReferenceVariable(const std::string& name)
{
    m_Technique.AddVariableReference(name, static_cast<unsigned>(m_PassNumber), "", "", "", "");
    return m_Technique.GetVariable(name);
}

// The common scheme of the three state elements. False, with a message, when the
// element adds nothing; else the state and either a variable or a literal value.
bool EffectLoader::ReadStateElement(const TiXmlElement* element, StateNameLookUp lookUp,
                                    StateValueParser parse, StateEntry& entry)
{
    // Both attributes are checked first because the texts become std::string arguments below, and
    // a std::string must not be built from a null pointer.
    if (MissingAttribute(element, "State") || MissingAttribute(element, "Value"))
        return false;
    const char* stateText = element->Attribute("State");
    const char* valueText = element->Attribute("Value");
    std::string expected;
    // The look-up signals failure through expected, not through its result, because 0 can be a
    // valid number. The string is still empty when it is used again for the value.
    entry.state = lookUp(stateText, expected);
    if (!expected.empty()) {
        AddMessagef("Error: Find: %s; expected: %s.", stateText, expected.c_str());
        return false;
    }
    std::string name;
    // References are tried before literals. "Variable:Alpha" gives the variable Alpha and a value
    // of 0, and the text is not checked against what the state accepts.
    if (ParseVariableReference(valueText, name)) {
        entry.variable = ReferenceVariable(name);
        entry.value = 0;
        return true;
    }
    // The state number goes along because it decides whether the text is read as a name, a number
    // or a boolean.
    entry.value = parse(entry.state, valueText, expected);
    if (!expected.empty()) {
        AddMessagef("Error: Find: %s; expected: %s.", valueText, expected.c_str());
        return false;
    }
    return true;
}

void EffectLoader::ReadTextureStageState(const TiXmlElement* element, int stage)
{
    StateEntry entry;
    // The entry is used only on true, since a failed read can leave it partly filled.
    if (ReadStateElement(element, LookUpTextureStageState, ParseTextureStageStateValue, entry))
        m_Pass.AddTextureStageState(stage, entry.state, entry.value, entry.variable);
}

void EffectLoader::ReadSamplerState(const TiXmlElement* element, int stage)
{
    StateEntry entry;
    if (ReadStateElement(element, LookUpSamplerState, ParseSamplerStateValue, entry))
        m_Pass.AddSamplerState(stage, entry.state, entry.value, entry.variable);
}

void EffectLoader::ReadRenderState(const TiXmlElement* element)
{
    StateEntry entry;
    if (ReadStateElement(element, LookUpRenderState, ParseRenderStateValue, entry))
        m_Pass.AddRenderState(entry.state, entry.value, entry.variable);
}

// A texture can only come from a variable, so a literal gets a message and the stage is left
// without an entry. The stage and name are also recorded in m_SamplerDeclarations, next to the
// pass's own entry.
void EffectLoader::ReadStageTexture(const TiXmlElement* element, int stage)
{
    if (MissingAttribute(element, "Value"))
        return;
    const char* valueText = element->Attribute("Value");
    std::string name;
    if (!ParseVariableReference(valueText, name)) {
        AddMessagef("Warning: Texture value is not a variable(\"%s\").", valueText);
        return;
    }
    m_Pass.AddTexture(stage, ReferenceVariable(name));
    m_SamplerDeclarations.push_back({stage, name});
}

void EffectLoader::ReadTransform(const TiXmlElement* element)
{
    if (MissingAttribute(element, "State") || MissingAttribute(element, "Value"))
        return;
    const char* stateText = element->Attribute("State");
    std::string expected;
    // The result is a Direct3D transform number, for example 2 for VIEW or 17 for TEXTURE1, which
    // is why it can be cast to the enumeration below.
    const DWORD state = LookUpTransform(stateText, expected);
    if (!expected.empty()) {
        AddMessagef("Error: Find %s; Expected: %s\n", stateText, expected.c_str());
        return;
    }
    std::string name;
    // Matrices have no literal form here, so anything but a variable reference is refused.
    if (!ParseVariableReference(element->Attribute("Value"), name)) {
        AddMessage("Transformation value must be variable\n");
        return;
    }
    m_Pass.AddTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), ReferenceVariable(name));
}
