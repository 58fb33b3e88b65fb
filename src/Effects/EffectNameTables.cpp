// The name tables of effect descriptions: Direct3D 9 enumerators without their prefix,
// upper case, with their documented values.
#include "Engine/Effects/EffectNameTables.h"

#include <algorithm>
#include <cctype>

namespace {

// Characters pass through unsigned char because std::toupper is undefined for negative values,
// which a plain char can hold for non-ASCII bytes.
std::string ToUpper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The table is built on the first call and then kept. Its numbers have gaps, such as 11 for
// TEXCOORDINDEX followed by 22 for BUMPENVLSCALE, so each is written out and none follows from its
// position.
const NameTable& TextureStageStates()
{
    static const NameTable table{
        {"COLOROP", 1},         {"COLORARG1", 2},
        {"COLORARG2", 3},       {"ALPHAOP", 4},
        {"ALPHAARG1", 5},       {"ALPHAARG2", 6},
        {"BUMPENVMAT00", 7},    {"BUMPENVMAT01", 8},
        {"BUMPENVMAT10", 9},    {"BUMPENVMAT11", 10},
        {"TEXCOORDINDEX", 11},  {"BUMPENVLSCALE", 22},
        {"BUMPENVLOFFSET", 23}, {"TEXTURETRANSFORMFLAGS", 24},
        {"COLORARG0", 26},      {"ALPHAARG0", 27},
        {"RESULTARG", 28},
    };
    return table;
}

// Holds a subset of the sampler states: SRGBTEXTURE, for one, is absent, so a look-up of it in
// this table fails.
const NameTable& SamplerStates()
{
    static const NameTable table{
        {"ADDRESSU", 1},  {"ADDRESSV", 2},  {"ADDRESSW", 3},      {"BORDERCOLOR", 4}, {"MAGFILTER", 5},
        {"MINFILTER", 6}, {"MIPFILTER", 7}, {"MIPMAPLODBIAS", 8}, {"MAXMIPLEVEL", 9}, {"MAXANISOTROPY", 10},
    };
    return table;
}

// Also a subset of what Direct3D 9 defines: SCISSORTESTENABLE and SLOPESCALEDEPTHBIAS are absent,
// and the wrap states stop at WRAP7. A name added here needs the exact D3DRS number, because the
// value goes out unchanged as the state.
const NameTable& RenderStates()
{
    static const NameTable table{
        {"ZENABLE", 7},
        {"FILLMODE", 8},
        {"SHADEMODE", 9},
        {"ZWRITEENABLE", 14},
        {"ALPHATESTENABLE", 15},
        {"LASTPIXEL", 16},
        {"SRCBLEND", 19},
        {"DESTBLEND", 20},
        {"CULLMODE", 22},
        {"ZFUNC", 23},
        {"ALPHAREF", 24},
        {"ALPHAFUNC", 25},
        {"DITHERENABLE", 26},
        {"ALPHABLENDENABLE", 27},
        {"FOGENABLE", 28},
        {"SPECULARENABLE", 29},
        {"FOGCOLOR", 34},
        {"FOGTABLEMODE", 35},
        {"FOGSTART", 36},
        {"FOGEND", 37},
        {"FOGDENSITY", 38},
        {"RANGEFOGENABLE", 48},
        {"STENCILENABLE", 52},
        {"STENCILFAIL", 53},
        {"STENCILZFAIL", 54},
        {"STENCILPASS", 55},
        {"STENCILFUNC", 56},
        {"STENCILREF", 57},
        {"STENCILMASK", 58},
        {"STENCILWRITEMASK", 59},
        {"TEXTUREFACTOR", 60},
        {"WRAP0", 128},
        {"WRAP1", 129},
        {"WRAP2", 130},
        {"WRAP3", 131},
        {"WRAP4", 132},
        {"WRAP5", 133},
        {"WRAP6", 134},
        {"WRAP7", 135},
        {"CLIPPING", 136},
        {"LIGHTING", 137},
        {"AMBIENT", 139},
        {"FOGVERTEXMODE", 140},
        {"COLORVERTEX", 141},
        {"LOCALVIEWER", 142},
        {"NORMALIZENORMALS", 143},
        {"DIFFUSEMATERIALSOURCE", 145},
        {"SPECULARMATERIALSOURCE", 146},
        {"AMBIENTMATERIALSOURCE", 147},
        {"EMISSIVEMATERIALSOURCE", 148},
        {"VERTEXBLEND", 151},
        {"CLIPPLANEENABLE", 152},
        {"POINTSIZE", 154},
        {"POINTSIZEMIN", 155},
        {"POINTSPRITEENABLE", 156},
        {"POINTSCALEENABLE", 157},
        {"POINTSCALEA", 158},
        {"POINTSCALEB", 159},
        {"POINTSCALEC", 160},
        {"MULTISAMPLEANTIALIAS", 161},
        {"MULTISAMPLEMASK", 162},
        {"PATCHEDGESTYLE", 163},
        {"DEBUGMONITORTOKEN", 165},
        {"POINTSIZEMAX", 166},
        {"INDEXEDVERTEXBLENDENABLE", 167},
        {"COLORWRITEENABLE", 168},
        {"TWEENFACTOR", 170},
        {"BLENDOP", 171},
        {"DEPTHBIAS", 195},
    };
    return table;
}

// The texture matrices start at 16, so TEXTURE3 is 16 + 3 = 19. World matrices have no entry and
// are refused.
const NameTable& Transforms()
{
    static const NameTable table{
        {"VIEW", 2},      {"PROJECTION", 3}, {"TEXTURE0", 16}, {"TEXTURE1", 17}, {"TEXTURE2", 18},
        {"TEXTURE3", 19}, {"TEXTURE4", 20},  {"TEXTURE5", 21}, {"TEXTURE6", 22}, {"TEXTURE7", 23},
    };
    return table;
}

// These numbers are also indexes into kSizes in GetDeclarationTypeSize, so a type added here needs
// its size at the same position there.
const NameTable& DeclarationTypes()
{
    static const NameTable table{
        {"FLOAT1", 0}, {"FLOAT2", 1}, {"FLOAT3", 2}, {"FLOAT4", 3},
        {"COLOR", 4},  {"UBYTE4", 5}, {"SHORT2", 6}, {"SHORT4", 7},
    };
    return table;
}

// The numbers 4, 8 and 9 are left out, so a usage such as PSIZE is refused. COLOR is 10 as a usage
// but 4 as a type, so the two tables must not be mixed up.
const NameTable& DeclarationUsages()
{
    static const NameTable table{
        {"POSITION", 0}, {"BLENDWEIGHT", 1}, {"BLENDINDICES", 2}, {"NORMAL", 3},
        {"TEXCOORD", 5}, {"TANGENT", 6},     {"BINORMAL", 7},     {"COLOR", 10},
    };
    return table;
}

} // namespace

// Null and texts without the prefix give false and leave name untouched. The prefix may be in any
// letter case, but the rest keeps its own: "variable:LightDir" gives "LightDir". The prefix alone
// is accepted and gives an empty name.
bool ParseVariableReference(const char* text, std::string& name)
{
    // Must equal the length of the literal compared below, colon included, or the comparison could
    // never succeed.
    static constexpr size_t kPrefixLength = 9; // "Variable:"
    if (text == nullptr)
        return false;
    const std::string value = text;
    if (value.size() < kPrefixLength || !EqualsNoCase(value.substr(0, kPrefixLength), "Variable:"))
        return false;
    name = value.substr(kPrefixLength);
    return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has,
    // and would run past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

// The name must already be in upper case, as the keys are. On success expected is left alone; on
// failure the known names are appended to it, separated by commas. Callers have to test expected
// and not the result, because 0 is also a real value: FLOAT1 and POSITION both have it.
DWORD LookUpName(const NameTable& table, const std::string& upperName, std::string& expected)
{
    const auto found = table.find(upperName);
    if (found != table.end())
        return found->second;
    bool first = true;
    for (const auto& [name, value] : table) {
        // The separator goes before each name but the first, so the list has no trailing comma.
        if (!first)
            expected += ", ";
        expected += name;
        first = false;
    }
    return 0;
}

DWORD LookUpTextureStageState(const std::string& text, std::string& expected)
{
    return LookUpName(TextureStageStates(), ToUpper(text), expected);
}

DWORD LookUpSamplerState(const std::string& text, std::string& expected)
{
    return LookUpName(SamplerStates(), ToUpper(text), expected);
}

DWORD LookUpRenderState(const std::string& text, std::string& expected)
{
    return LookUpName(RenderStates(), ToUpper(text), expected);
}

// Case does not matter to the caller: "texture2" is raised to "TEXTURE2" and gives 18.
DWORD LookUpTransform(const std::string& text, std::string& expected)
{
    return LookUpName(Transforms(), ToUpper(text), expected);
}

// A declared "float3" gives 2, which GetDeclarationTypeSize then turns into 12 bytes.
DWORD LookUpDeclarationType(const std::string& text, std::string& expected)
{
    return LookUpName(DeclarationTypes(), ToUpper(text), expected);
}

// Success is again shown by an empty expected, since POSITION has the value 0.
DWORD LookUpDeclarationUsage(const std::string& text, std::string& expected)
{
    return LookUpName(DeclarationUsages(), ToUpper(text), expected);
}

// Gives the size in bytes: type 2 (FLOAT3) is 12 and type 7 (SHORT4) is 8. A number past the table
// gives 0, so callers can tell an unknown type from a real one.
unsigned GetDeclarationTypeSize(DWORD type)
{
    static constexpr unsigned kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}
