// The names of effect descriptions other than device states (transforms and vertex
// elements: Direct3D 9 enumerators without their prefix, upper case), variable
// references and the literal values of vectors, integers and constant types.
#include "EffectDescriptionValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Built on first use and kept for the process. Keys are upper case because the text is converted
// before the search.
const NameTable& Transforms()
{
    static const NameTable table{
        {"VIEW", D3DTS_VIEW},         {"PROJECTION", D3DTS_PROJECTION}, {"TEXTURE0", D3DTS_TEXTURE0},
        {"TEXTURE1", D3DTS_TEXTURE1}, {"TEXTURE2", D3DTS_TEXTURE2},     {"TEXTURE3", D3DTS_TEXTURE3},
        {"TEXTURE4", D3DTS_TEXTURE4}, {"TEXTURE5", D3DTS_TEXTURE5},     {"TEXTURE6", D3DTS_TEXTURE6},
        {"TEXTURE7", D3DTS_TEXTURE7},
    };
    return table;
}

// "COLOR" is a packed four-byte type in this table; among the usages the same word tells what an
// element is for.
const NameTable& DeclarationTypes()
{
    static const NameTable table{
        {"FLOAT1", D3DDECLTYPE_FLOAT1}, {"FLOAT2", D3DDECLTYPE_FLOAT2},  {"FLOAT3", D3DDECLTYPE_FLOAT3},
        {"FLOAT4", D3DDECLTYPE_FLOAT4}, {"COLOR", D3DDECLTYPE_D3DCOLOR}, {"UBYTE4", D3DDECLTYPE_UBYTE4},
        {"SHORT2", D3DDECLTYPE_SHORT2}, {"SHORT4", D3DDECLTYPE_SHORT4},
    };
    return table;
}

const NameTable& DeclarationUsages()
{
    static const NameTable table{
        {"POSITION", D3DDECLUSAGE_POSITION},         {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
        {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES}, {"NORMAL", D3DDECLUSAGE_NORMAL},
        {"TEXCOORD", D3DDECLUSAGE_TEXCOORD},         {"TANGENT", D3DDECLUSAGE_TANGENT},
        {"BINORMAL", D3DDECLUSAGE_BINORMAL},         {"COLOR", D3DDECLUSAGE_COLOR},
    };
    return table;
}

} // namespace

std::string ToUpperCase(std::string text)
{
    // The characters pass as unsigned char because toupper is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool ParseVariableReference(const char* text, std::string& name)
{
    static constexpr size_t kPrefixLength = 9; // "Variable:"
    if (text == nullptr)
        return false;
    const std::string value = text;
    // The prefix may be in any case, and what follows is taken unchanged: "variable:Glow" gives
    // "Glow". "Variable:" alone succeeds with an empty name; on false, name is not touched.
    if (value.size() < kPrefixLength || !EqualsNoCase(value.substr(0, kPrefixLength), "Variable:"))
        return false;
    name = value.substr(kPrefixLength);
    return true;
}

// The sizes are compared first because std::equal takes b's length from a and would read past a
// shorter b.
bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

// A miss returns 0 and appends the table's names to expected. D3DDECLTYPE_FLOAT1 and
// D3DDECLUSAGE_POSITION are 0 as well, so only a filled expected tells a miss from a hit; pass it
// in empty.
DWORD LookUpName(const NameTable& table, const std::string& upperName, std::string& expected)
{
    const auto found = table.find(upperName);
    if (found != table.end())
        return found->second;
    bool first = true;
    for (const auto& [name, value] : table) {
        if (!first)
            expected += ", ";
        expected += name;
        first = false;
    }
    return 0;
}

DWORD LookUpTransform(const std::string& text, std::string& expected)
{
    return LookUpName(Transforms(), ToUpperCase(text), expected);
}

DWORD LookUpDeclarationType(const std::string& text, std::string& expected)
{
    return LookUpName(DeclarationTypes(), ToUpperCase(text), expected);
}

DWORD LookUpDeclarationUsage(const std::string& text, std::string& expected)
{
    return LookUpName(DeclarationUsages(), ToUpperCase(text), expected);
}

unsigned GetDeclarationTypeSize(DWORD type)
{
    // Sizes in bytes, indexed by the D3DDECLTYPE value from FLOAT1 (0) to SHORT4 (7): FLOAT3 is 2
    // and gives 12. A type beyond the table gives 0.
    static constexpr unsigned kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

// The result is the position in kNames, so reordering the names changes the type numbers. On a
// miss expected is replaced, not appended to as in LookUpName.
int GetShaderConstantType(const std::string& text, std::string& expected)
{
    static const char* const kNames[] = {"Float4", "Matrix", "MatrixArray", "MatrixArray4x3", "Float4Array"};
    for (int type = 0; type < static_cast<int>(std::size(kNames)); ++type)
        if (EqualsNoCase(text, kNames[type]))
            return type;
    expected = "\"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"";
    return -1;
}

bool ParseVector4(const char* text, EffectVariable& variable)
{
    if (text == nullptr)
        return false;
    D3DXVECTOR4 vector{};
    // All four numbers must be read: "(1, 0, 0)" stops after three and fails without changing the
    // variable. Blanks after the commas are optional.
    if (std::sscanf(text, "(%f, %f, %f, %f)", &vector.x, &vector.y, &vector.z, &vector.w) != 4)
        return false;
    variable.SetVector(vector);
    return true;
}

int ParseIntAttribute(const char* text)
{
    int value = -1;
    // "%i" takes the base from the prefix, so "0x10" gives 16 and "010" gives 8. A written -1
    // cannot be told from a missing or unreadable value.
    if (text == nullptr || std::sscanf(text, "%i", &value) != 1)
        return -1;
    return value;
}
