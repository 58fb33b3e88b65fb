// The effect loader's entry points and its walk over Effect, Technique, Pass and Stage.
#include "EffectLoader.h"

#include "EffectDescriptionValues.h"
#include "ShaderLoadingErrors.h"

#include <cstdarg>
#include <cstdio>
#include <tinyxml.h>

namespace {

// Element names match in any letter case, so "PASS" and "Pass" take the same branch.
bool IsNamed(const TiXmlElement* element, const char* name)
{
    return EqualsNoCase(element->Value(), name);
}

} // namespace

std::string GetElementText(const TiXmlElement* element)
{
    // Only the first child is looked at, and TinyXML keeps comments as nodes: a Name element that
    // starts with a comment gives "" even when text follows.
    const TiXmlNode* child = element->FirstChild();
    if (child == nullptr || child->ToText() == nullptr)
        return {};
    return child->Value();
}

// The effect may be null here. Load, LoadFile, ReadConditionText and ReadNameText set it;
// ReadDocument and the public condition readers use the one set last, so it must be set before
// they meet anything to store.
EffectLoader::EffectLoader(Effect* effect) : m_pEffect(effect) {}

EffectLoader::~EffectLoader() = default;

void EffectLoader::AddMessagef(const char* format, ...)
{
    va_list args;
    // The text is formatted twice, first to measure and then to write. The first pass uses up its
    // argument list, hence the copy.
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length, which reports a formatting failure, becomes an empty message. Otherwise
    // the string has exactly the measured size, and the second pass puts its terminator where the
    // string keeps its own.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    m_Messages.push_back(std::move(text));
}

// An element that lacks an attribute it needs is refused with a message.
bool EffectLoader::MissingAttribute(const TiXmlElement* element, const char* attribute)
{
    if (element->Attribute(attribute) != nullptr)
        return false;
    AddMessagef("Error: Missing attribute '%s' in %s\n", attribute, element->Value());
    return true;
}

bool EffectLoader::Load(const char* text, size_t length, Effect& effect)
{
    m_pEffect = &effect;
    // TinyXML parses up to a terminator, which a pointer with a length does not promise, so the
    // copy supplies one. With length 0 the pointer is not touched and may be null.
    const std::string copy = length == 0 ? std::string() : std::string(text, length);
    TiXmlDocument document;
    document.Parse(copy.c_str());
    return ReadDocument(document);
}

bool EffectLoader::LoadFile(const std::string& path, Effect& effect)
{
    m_pEffect = &effect;
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        return false;
    return ReadDocument(document);
}

bool EffectLoader::ReadDocument(const TiXmlDocument& document)
{
    // Messages belong to one document; collect them before the next load.
    m_Messages.clear();
    bool found = false;
    for (const TiXmlElement* element = document.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        // Several Effect elements at the top level all go into the same effect; other elements
        // there are skipped.
        if (IsNamed(element, "Effect")) {
            ReadEffect(element);
            found = true;
        }
    }
    return found;
}

void EffectLoader::ReadConditionTexture(const TiXmlElement* texture)
{
    const TiXmlNode* child = texture->FirstChild();
    if (child == nullptr || child->ToText() == nullptr)
        return;
    // Type is optional: when it is absent, AddCondition receives a null pointer for it.
    m_pEffect->AddCondition(child->Value(), texture->Attribute("Type"));
}

void EffectLoader::ReadCondition(const TiXmlElement* condition)
{
    for (const TiXmlElement* child = condition->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        if (IsNamed(child, "Texture"))
            ReadConditionTexture(child);
}

bool EffectLoader::ReadConditionText(const std::string& text, Effect& effect)
{
    m_pEffect = &effect;
    TiXmlDocument document;
    document.Parse(text.c_str());
    m_Messages.clear();
    // The root element is taken as the condition whatever its name. Text without a root element
    // adds nothing, and the result is still true.
    if (const TiXmlElement* condition = document.FirstChildElement())
        ReadCondition(condition);
    return true;
}

bool EffectLoader::ReadNameText(const std::string& text, Effect& effect)
{
    m_pEffect = &effect;
    TiXmlDocument document;
    document.Parse(text.c_str());
    m_Messages.clear();
    if (const TiXmlElement* name = document.FirstChildElement())
        effect.SetName(GetElementText(name));
    return true;
}

void EffectLoader::GetMessages(std::vector<std::string>& messages) const
{
    // Appends, so the caller can gather the messages of several loaders in one list.
    messages.insert(messages.end(), m_Messages.begin(), m_Messages.end());
}

void EffectLoader::ReadEffect(const TiXmlElement* effect)
{
    // Children are handled in document order. ReadTechnique copies the effect's name when it
    // starts, so Name has to stand before the techniques that should carry it.
    for (const TiXmlElement* child = effect->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (IsNamed(child, "Name"))
            m_pEffect->SetName(GetElementText(child));
        else if (IsNamed(child, "Condition"))
            ReadCondition(child);
        else if (IsNamed(child, "Technique"))
            ReadTechnique(child);
    }
}

// A shader the device refuses drops the technique; the walk goes on.
void EffectLoader::ReadTechnique(const TiXmlElement* technique)
{
    m_Technique.Clear();
    m_Technique.SetEffectName(m_pEffect->GetName().c_str());
    m_PassNumber = 0;
    try {
        // The technique is built in a member and added only after all its children were read, so a
        // shader error halfway leaves no partial technique in the effect.
        if (ReadTechniqueChildren(technique))
            m_pEffect->AddTechnique(m_Technique);
    } catch (const ErrorShaderLoading&) {
    }
}

// False when a Disabled element ends the technique.
bool EffectLoader::ReadTechniqueChildren(const TiXmlElement* technique)
{
    // Disabled works from any position: passes read before it are lost with the technique, and
    // children after it are not looked at.
    for (const TiXmlElement* child = technique->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (IsNamed(child, "Name"))
            m_Technique.SetName(GetElementText(child));
        else if (IsNamed(child, "Pass"))
            ReadPass(child);
        else if (IsNamed(child, "Disabled"))
            return false;
    }
    return true;
}

void EffectLoader::ReadPass(const TiXmlElement* pass)
{
    // Declarations and register counters are per pass: each pass numbers its constants from
    // register 0 again.
    m_Pass.Clear();
    m_VertexConstantDeclarations.clear();
    m_PixelConstantDeclarations.clear();
    m_SamplerDeclarations.clear();
    m_NextVertexRegister = 0;
    m_NextPixelRegister = 0;
    int stageNumber = 0;
    // Order matters here: the shader sources contain only the constants and samplers declared so
    // far, so those elements must come before the shader that uses them.
    for (const TiXmlElement* child = pass->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        // Stages are numbered from 0 by position. One that holds Disabled still uses its number,
        // so the Stage after it does not move down.
        if (IsNamed(child, "Stage"))
            ReadStage(child, stageNumber++);
        else if (IsNamed(child, "RenderState"))
            ReadRenderState(child);
        else if (IsNamed(child, "Transform"))
            ReadTransform(child);
        else if (IsNamed(child, "VertexShaderConstant"))
            ReadVertexShaderConstant(child);
        else if (IsNamed(child, "PixelShaderConstant"))
            ReadPixelShaderConstant(child);
        else if (IsNamed(child, "VertexShader"))
            ReadVertexShader(child);
        else if (IsNamed(child, "PixelShader"))
            ReadPixelShader(child);
        else if (IsNamed(child, "Disabled"))
            return;
    }
    // A disabled pass returns before this point, so it is not added and the next pass gets its
    // number.
    m_Technique.AddPass(m_Pass);
    ++m_PassNumber;
}

void EffectLoader::ReadStage(const TiXmlElement* stage, int stageNumber)
{
    // Disabled ends only this stage and only from here on; children before it have already been
    // handled.
    for (const TiXmlElement* child = stage->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (IsNamed(child, "TextureStageState"))
            ReadTextureStageState(child, stageNumber);
        else if (IsNamed(child, "Texture"))
            ReadStageTexture(child, stageNumber);
        else if (IsNamed(child, "SamplerState"))
            ReadSamplerState(child, stageNumber);
        else if (IsNamed(child, "Disabled"))
            return;
    }
}
