// Shader elements of a pass: Match selectors, Code compiled or assembled with D3DX,
// the device's shaders, and the links that let later elements reuse a named shader.
#include "EffectLoader.h"

#include "EffectDescriptionValues.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Win32/ErrorNames.h"
#include "ShaderLoadingErrors.h"

#include <cstdio>
#include <tinyxml.h>

// An empty code member stands for two cases: a Code element without text, and a failure
// CompileCode has already reported. The Build methods therefore return on null without a message
// of their own.
struct EffectLoader::CompiledCode {
    ComReference<ID3DXBuffer> code; // null when there is nothing to create
};

namespace {

bool IsNamed(const TiXmlElement* element, const char* name)
{
    return EqualsNoCase(element->Value(), name);
}

// The fallback applies only when the attribute is absent. One that is present but empty yields an
// empty string, so an empty Profile reaches the compiler as it is.
const char* AttributeOr(const TiXmlElement* element, const char* name, const char* fallback)
{
    const char* text = element->Attribute(name);
    return text != nullptr ? text : fallback;
}

} // namespace

// Both Read methods call this first, so a Match or Name from one shader element does not carry
// over to the next. A default of -1 means there is none, since ResolveSelector applies only values
// from 0 up.
void EffectLoader::ResetSelector(const TiXmlElement* shaderElement)
{
    m_SelectorName.clear();
    m_SelectorValue = 0;
    m_SelectorDefault = -1;
    m_ShaderName = AttributeOr(shaderElement, "Name", "");
}

void EffectLoader::ReadMatch(const TiXmlElement* element)
{
    std::string name;
    // A bad Value returns before any selector member is touched, so the selector in force before
    // this Match stays.
    if (!ParseVariableReference(element->Attribute("Value"), name)) {
        AddMessage("Expected variable in 'Value' attribute\n");
        return;
    }
    m_SelectorName = name;
    const char* equal = element->Attribute("Equal");
    unsigned value = 0;
    // %u reads decimal digits only, while Default below is read with %i and also takes hexadecimal
    // and octal: "0x10" gives 0 here but 16 there.
    if (equal == nullptr || std::sscanf(equal, "%u", &value) != 1) {
        AddMessage("Expected integer in 'Equal' attribute\n");
        return;
    }
    m_SelectorValue = value;
    const char* defaultText = element->Attribute("Default");
    int defaultValue = -1;
    // Default is optional, so an absent or unreadable one gives no message and counts as no
    // default.
    if (defaultText == nullptr || std::sscanf(defaultText, "%i", &defaultValue) != 1)
        defaultValue = -1;
    m_SelectorDefault = defaultValue;
}

// The selector variable of the next variant, null without a Match; a Default gives an
// undefined or 32-bit variable its first value.
EffectVariablePtr EffectLoader::ResolveSelector()
{
    if (m_SelectorName.empty())
        return nullptr;
    // The reference is recorded under the current pass number before the variable is fetched by
    // the same name, the same sequence ReferenceVariable uses for states and textures.
    m_Technique.AddVariableReference(m_SelectorName, static_cast<unsigned>(m_PassNumber), "", "", "", "");
    EffectVariablePtr variable = m_Technique.GetVariable(m_SelectorName);
    if (m_SelectorDefault >= 0)
        variable->SetDWORD(static_cast<DWORD>(m_SelectorDefault));
    return variable;
}

// Children are handled in document order, and the order counts. Declaration has to come before
// Code, or CompileCode refuses the shader, and Match has to come before the Code it selects,
// because BuildVertexShader resolves the selector at once. A sequence Match, Code, Match, Code
// thus adds two variants, each with its own value. Link is handled after the loop, so it uses the
// last Match wherever that stands.
void EffectLoader::ReadVertexShader(const TiXmlElement* element)
{
    ResetSelector(element);
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (IsNamed(child, "Declaration"))
            ReadDeclaration(child);
        else if (IsNamed(child, "Code"))
            BuildVertexShader(child);
        else if (IsNamed(child, "Match"))
            ReadMatch(child);
    }
    const char* link = element->Attribute("Link");
    if (link == nullptr)
        return;
    // Only shaders already built under a Name are in the map, so a link to one that comes later in
    // the description ends in the message below.
    const auto found = m_VertexShaderLinks.find(link);
    if (found == m_VertexShaderLinks.end()) {
        AddMessagef("Can't find link to vertex shader %s\n", link);
        return;
    }
    const VertexShaderLink& linked = found->second;
    const EffectVariablePtr selector = ResolveSelector();
    // Without a Match the variant goes in with value 0 and a null selector.
    m_Pass.AddVertexShader(linked.shader.Get(), linked.declaration.Get(), selector ? m_SelectorValue : 0,
                           selector);
    // The vertex data needed is that of the linked shader's declaration, not of anything declared
    // in this element.
    m_Pass.SetRequiredVertexData(linked.semanticNames);
}

// Works as ReadVertexShader does, with Match before its Code and Link last, but has no
// Declaration, and its links hold just the shader.
void EffectLoader::ReadPixelShader(const TiXmlElement* element)
{
    ResetSelector(element);
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (IsNamed(child, "Code"))
            BuildPixelShader(child);
        else if (IsNamed(child, "Match"))
            ReadMatch(child);
    }
    const char* link = element->Attribute("Link");
    if (link == nullptr)
        return;
    const auto found = m_PixelShaderLinks.find(link);
    if (found == m_PixelShaderLinks.end()) {
        AddMessagef("Can't find link to pixel shader %s\n", link);
        return;
    }
    const EffectVariablePtr selector = ResolveSelector();
    m_Pass.AddPixelShader(found->second.Get(), selector ? m_SelectorValue : 0, selector);
}

// Compiles (HLSL) or assembles the Code text. A failure is a message, and no code.
EffectLoader::CompiledCode EffectLoader::CompileCode(const TiXmlElement* code, bool vertex)
{
    const std::string text = GetElementText(code);
    if (text.empty())
        return {};
    // BuildVertexShader creates the device's declaration from m_VertexElements together with the
    // shader, so vertex code is of no use until a Declaration has been read.
    if (vertex && !m_bDeclarationRead) {
        AddMessage("Error in vertex shader: no Declaration before the vertex shader Code\n");
        return {};
    }
    // Only the type "hlsl", in any letter case, is compiled. A missing or different Type means
    // assembly, for which Entry and Profile are not read.
    const bool hlsl = EqualsNoCase(AttributeOr(code, "Type", ""), "hlsl");
    std::string source = text;
    ID3DXBuffer* codeBuffer = nullptr;
    ID3DXBuffer* errorBuffer = nullptr;
    HRESULT hr;
    if (hlsl) {
        // The generated source replaces the element's text from here on, so that
        // AnnotateCompileErrors gets the same text the compiler's messages refer to.
        source = vertex ? MakeVertexShaderSource(text) : MakePixelShaderSource(text);
        hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr,
                               AttributeOr(code, "Entry", "main"),
                               AttributeOr(code, "Profile", vertex ? "vs_2_0" : "ps_2_0"), 0, &codeBuffer,
                               &errorBuffer, nullptr);
    } else {
        hr = D3DXAssembleShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, 0,
                                &codeBuffer, &errorBuffer);
    }
    // Both buffers are adopted before any return, so they are released on each path. D3DX can also
    // fill the error buffer with warnings on success, and those are dropped.
    CompiledCode compiled{ComReference<ID3DXBuffer>::Adopt(codeBuffer)};
    const auto errors = ComReference<ID3DXBuffer>::Adopt(errorBuffer);
    if (SUCCEEDED(hr) && compiled.code)
        return compiled;

    // Without an annotation the compiler's own text, and without that the result code.
    const std::string rawErrors = errors ? static_cast<const char*>(errors.Get()->GetBufferPointer()) : "";
    std::string report = AnnotateCompileErrors(source, rawErrors);
    // A success code that came without a code buffer also lands here. It is reported as E_FAIL,
    // since its own text would describe a success.
    if (report.empty())
        report = rawErrors.empty() ? DXGetErrorStringA(FAILED(hr) ? hr : E_FAIL) : rawErrors;
    if (vertex)
        AddMessagef("Error in vertex shader: %s\n", report.c_str());
    else
        AddMessagef("Error in pixel shader: \n%s\n", report.c_str());
    return {};
}

// The two kinds of failure end differently. Code that does not compile leaves only a message, and
// the pass goes on without this variant, whereas a device that refuses the declaration or shader
// causes an exception.
void EffectLoader::BuildVertexShader(const TiXmlElement* code)
{
    const CompiledCode compiled = CompileCode(code, true);
    if (!compiled.code)
        return;
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    const std::string effectName = m_pEffect->GetName();

    IDirect3DVertexDeclaration9* createdDeclaration = nullptr;
    // The call takes no element count, so m_VertexElements must finish with the D3DDECL_END entry.
    HRESULT hr = device->CreateVertexDeclaration(m_VertexElements.data(), &createdDeclaration);
    // Adopted before the result is tested, so the declaration is also released if creating the
    // shader throws further down.
    const auto declaration = ComReference<IDirect3DVertexDeclaration9>::Adopt(createdDeclaration);
    if (FAILED(hr)) {
        AddMessagef("Effect %s: Failed to create vertex declaration: %s\n", effectName.c_str(),
                    DXGetErrorStringA(hr));
        throw ErrorVertexShaderLoading();
    }
    IDirect3DVertexShader9* createdShader = nullptr;
    hr = device->CreateVertexShader(static_cast<const DWORD*>(compiled.code.Get()->GetBufferPointer()),
                                    &createdShader);
    const auto shader = ComReference<IDirect3DVertexShader9>::Adopt(createdShader);
    if (FAILED(hr)) {
        AddMessagef("Effect %s: Failed to create vertex shader: %s\n", effectName.c_str(),
                    DXGetErrorStringA(hr));
        throw ErrorVertexShaderLoading();
    }
    // Resolved only once both device objects exist, so a failed creation adds no selector
    // reference to the technique.
    const EffectVariablePtr selector = ResolveSelector();
    m_Pass.AddVertexShader(shader.Get(), declaration.Get(), selector ? m_SelectorValue : 0, selector);
    m_Pass.SetRequiredVertexData(m_SemanticNames);
    // The link keeps the declaration and semantic names beside the shader because ReadVertexShader
    // needs all three to reuse it. A name used again replaces the earlier entry, so with several
    // variants in one element the last one built is what a link finds.
    if (!m_ShaderName.empty())
        m_VertexShaderLinks[m_ShaderName] = VertexShaderLink{shader, m_SemanticNames, declaration};
}

// Follows BuildVertexShader without the declaration and semantics: a compile failure returns
// quietly after its message, a device failure throws, and a named shader replaces an earlier link
// of that name.
void EffectLoader::BuildPixelShader(const TiXmlElement* code)
{
    const CompiledCode compiled = CompileCode(code, false);
    if (!compiled.code)
        return;
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    IDirect3DPixelShader9* createdShader = nullptr;
    const HRESULT hr = device->CreatePixelShader(
        static_cast<const DWORD*>(compiled.code.Get()->GetBufferPointer()), &createdShader);
    const auto shader = ComReference<IDirect3DPixelShader9>::Adopt(createdShader);
    if (FAILED(hr)) {
        AddMessagef("Effect %s: Failed to create pixel shader: %s\n", m_pEffect->GetName().c_str(),
                    DXGetErrorStringA(hr));
        throw ErrorPixelShaderLoading();
    }
    const EffectVariablePtr selector = ResolveSelector();
    m_Pass.AddPixelShader(shader.Get(), selector ? m_SelectorValue : 0, selector);
    if (!m_ShaderName.empty())
        m_PixelShaderLinks[m_ShaderName] = shader;
}
