// Shader constants of a pass: registers, variables and their generated HLSL declarations.
#include "EffectLoader.h"

#include "EffectDescriptionValues.h"

#include <cctype>
#include <tinyxml.h>

// What differs between vertex and pixel constants, held as member pointers so that
// ReadShaderConstant can serve both: the name for messages, the running register, the declaration
// list and the two Pass methods. addShared takes a variable that the technique knows by name,
// addLiteral a value written in the description.
struct EffectLoader::ConstantKind {
    const char* elementName;
    int32_t EffectLoader::*nextRegister;
    std::vector<ShaderConstantDeclaration> EffectLoader::*declarations;
    void (Pass::*addShared)(DWORD, ShaderConstantType, const EffectVariablePtr&, DWORD);
    void (Pass::*addLiteral)(DWORD, ShaderConstantType, const EffectVariable&);
};

namespace {

// Decimal digits at the start of the text; 0 when it does not start with one.
int32_t ParseArraySize(const char* text)
{
    // A missing ArraySize means one element, unlike an unreadable one, which gives 0.
    if (text == nullptr)
        return 1;
    int64_t value = 0;
    // The loop stops once the value passes INT32_MAX, so the 64-bit value cannot overflow:
    // "4294967296" goes from 429496729 to 4294967296, stops and is cut to INT32_MAX.
    for (const char* c = text; std::isdigit(static_cast<unsigned char>(*c)) && value <= INT32_MAX; ++c)
        value = value * 10 + (*c - '0');
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

std::string AttributeOrEmpty(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text != nullptr ? text : "";
}

} // namespace

void EffectLoader::ReadVertexShaderConstant(const TiXmlElement* element)
{
    // The same method name is given twice; the parameter types of addShared and addLiteral select
    // the overload for each.
    static const ConstantKind kind{"VertexShaderConstant", &EffectLoader::m_NextVertexRegister,
                                   &EffectLoader::m_VertexConstantDeclarations,
                                   &Pass::AddVertexShaderConstant, &Pass::AddVertexShaderConstant};
    ReadShaderConstant(element, kind);
}

void EffectLoader::ReadPixelShaderConstant(const TiXmlElement* element)
{
    static const ConstantKind kind{"PixelShaderConstant", &EffectLoader::m_NextPixelRegister,
                                   &EffectLoader::m_PixelConstantDeclarations, &Pass::AddPixelShaderConstant,
                                   &Pass::AddPixelShaderConstant};
    ReadShaderConstant(element, kind);
}

void EffectLoader::ReadShaderConstant(const TiXmlElement* element, const ConstantKind& kind)
{
    if (MissingAttribute(element, "Type") || MissingAttribute(element, "Value"))
        return;
    const std::string typeText = element->Attribute("Type");
    const char* valueText = element->Attribute("Value");
    std::string expected;
    const int type = GetShaderConstantType(typeText, expected);
    if (type < 0) {
        AddMessagef("Error in %s->Type: Find %s; Expected %s\n", kind.elementName, typeText.c_str(),
                    expected.c_str());
        return;
    }
    // A reference to the loader's counter, so the value set below carries over to the next
    // constant of the pass.
    int32_t& nextRegister = this->*kind.nextRegister;
    const char* registerText = element->Attribute("Register");
    if (registerText != nullptr)
        nextRegister = ParseIntAttribute(registerText);
    const int32_t firstRegister = nextRegister;

    int32_t count = ParseArraySize(element->Attribute("ArraySize"));
    // A 4x3 matrix is counted as three float4 rows: ArraySize "20" gives a count of 60, at one
    // register per row.
    if (type == SCTMatrixArray4x3)
        count *= 3;
    const int32_t registersPerElement = (type == SCTMatrix || type == SCTMatrixArray) ? 4 : 1;
    // A constant without Register follows the one before it: a Matrix at register 4 takes 4 to 7
    // and the next starts at 8. The counter moves before the value is read, so a constant refused
    // for its Value still takes up its registers. The sum is made in 64 bits to keep it from
    // overflowing.
    nextRegister =
        static_cast<int32_t>(static_cast<int64_t>(firstRegister) + int64_t{count} * registersPerElement);

    // ParseIntAttribute gives -1 for unreadable text, so a written "-1" is refused in the same
    // way.
    if (firstRegister == -1) {
        AddMessagef("Error in %s->Register: Find %s; Expected Integer\n", kind.elementName,
                    registerText != nullptr ? registerText : "");
        return;
    }
    const auto constantType = static_cast<ShaderConstantType>(type);
    std::string name;
    if (ParseVariableReference(valueText, name)) {
        std::string tuning[4];
        const std::string all = AttributeOrEmpty(element, "Params");
        static const char* const kComponentAttributes[4] = {"ParamX", "ParamY", "ParamZ", "ParamW"};
        // Params fills all four components and ParamX to ParamW override single ones: Params "a"
        // with ParamY "b" gives a, b, a, a. An empty override still counts as present.
        for (int i = 0; i < 4; ++i) {
            const char* component = element->Attribute(kComponentAttributes[i]);
            tuning[i] = component != nullptr ? component : all;
        }
        // This must come before GetVariable, whose result is used without a check: the code relies
        // on the reference having made the name known to the technique.
        m_Technique.AddVariableReference(name, static_cast<unsigned>(m_PassNumber), tuning[0], tuning[1],
                                         tuning[2], tuning[3]);
        EffectVariablePtr variable = m_Technique.GetVariable(name);
        variable->SetCapacity(static_cast<unsigned>(count));
        // Both Float4Array and MatrixArray4x3 are held as vector arrays, which is why the 4x3
        // count is in rows. They start out empty here.
        if (constantType == SCTMatrixArray)
            variable->SetMatrixArray(nullptr, 0);
        else if (constantType == SCTMatrixArray4x3 || constantType == SCTFloat4Array)
            variable->SetVectorArray(nullptr, 0);
        (m_Pass.*kind.addShared)(static_cast<DWORD>(firstRegister), constantType, variable,
                                 static_cast<DWORD>(count));
        (this->*kind.declarations).push_back({firstRegister, typeText, name, count});
        return;
    }
    // A literal has no name, so it enters no declaration list and gets no generated HLSL line;
    // shader code has to address its register itself.
    EffectVariable literal("", "");
    if (!ParseVector4(valueText, literal)) {
        AddMessagef("Error in %s->Value: Find %s; Expected variable or vector\n", kind.elementName,
                    valueText);
        return;
    }
    (m_Pass.*kind.addLiteral)(static_cast<DWORD>(firstRegister), constantType, literal);
}

namespace {

// The HLSL declaration of one constant: type and length from the Type text.
std::string DeclarationLine(const ShaderConstantDeclaration& declaration)
{
    // The default covers Float4 and Float4Array, which differ only in length.
    const char* type = "float4";
    unsigned length = 1;
    if (EqualsNoCase(declaration.type, "Matrix")) {
        type = "float4x4";
    } else if (EqualsNoCase(declaration.type, "MatrixArray")) {
        type = "float4x4";
        length = static_cast<unsigned>(declaration.elementCount);
    } else if (EqualsNoCase(declaration.type, "MatrixArray4x3")) {
        type = "float4x3";
        // Undoes the tripling from ReadShaderConstant: a count of 60 becomes 20, so a variable
        // Bones at register 10 is declared as "float4x3 Bones[20] : register(c10);".
        length = static_cast<unsigned>(declaration.elementCount / 3);
    } else if (EqualsNoCase(declaration.type, "Float4Array")) {
        length = static_cast<unsigned>(declaration.elementCount);
    }
    std::string line = std::string(type) + " " + declaration.name;
    // An array of one element is declared without brackets, as a plain value.
    if (length > 1)
        line += "[" + std::to_string(length) + "]";
    return line + " : register(c" + std::to_string(static_cast<unsigned>(declaration.firstRegister)) + ");\n";
}

} // namespace

std::string EffectLoader::MakeVertexShaderSource(const std::string& text) const
{
    std::string source;
    for (const ShaderConstantDeclaration& declaration : m_VertexConstantDeclarations)
        source += DeclarationLine(declaration);
    return source + text;
}

std::string EffectLoader::MakePixelShaderSource(const std::string& text) const
{
    std::string source;
    for (const SamplerDeclaration& sampler : m_SamplerDeclarations)
        source += "sampler " + sampler.name + " : register(s" + std::to_string(sampler.stage) + ");\n";
    source += "\n";
    for (const ShaderConstantDeclaration& declaration : m_PixelConstantDeclarations)
        source += DeclarationLine(declaration);
    source += "\n";
    return source + text;
}
