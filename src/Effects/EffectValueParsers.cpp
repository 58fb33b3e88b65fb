// Literal values of effect descriptions: enumerated state values, integers, floats,
// booleans, vectors and constant types.
#include "Engine/Effects/EffectNameTables.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Works on its own copy of the text, so the caller's string keeps its case.
std::string ToUpper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Text reaches the lookup in capitals, the way the table keys are written, so "modulate" is looked
// up as MODULATE. A key added in lower case would break that match.
DWORD FromTable(const NameTable& table, const std::string& text, std::string& expected)
{
    return LookUpName(table, ToUpper(text), expected);
}

// scanf "%i" (sign, decimal, "0x" hexadecimal, leading-"0" octal, stopping at the first
// character it cannot use), keeping the low 32 bits; then "0x%x".
bool ScanInteger(const std::string& text, DWORD& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // Reading 64 bits first lets "0xFFFFFFFF" and "-1" both end as 0xFFFFFFFF after the cast. Base
    // 0 makes "010" eight and "0x10" sixteen, and "12abc" gives 12.
    const long long number = std::strtoll(start, &end, 0);
    if (end != start) {
        value = static_cast<DWORD>(static_cast<unsigned long long>(number));
        return true;
    }
    unsigned hex = 0;
    if (std::sscanf(start, "0x%x", &hex) == 1) {
        value = hex;
        return true;
    }
    return false;
}

// Accepts a leading number and ignores what follows it, so "0.5f" reads as 0.5. Without a number,
// as in empty text, it returns false and leaves value as it was.
bool ScanFloat(const std::string& text, DWORD& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const float number = std::strtof(start, &end);
    if (end == start)
        return false;
    // Direct3D takes float states as the raw bits in a DWORD: 1.0 must become 0x3F800000. A
    // numeric cast would store 1 instead, and would turn 0.5 into 0.
    value = std::bit_cast<DWORD>(number);
    return true;
}

// Zero is both a valid result and the failure result, so the caller has to look at expected to
// tell them apart. Success leaves expected untouched, which means it must be empty when passed in.
DWORD IntegerValue(const std::string& text, std::string& expected)
{
    DWORD value = 0;
    if (!ScanInteger(text, value))
        expected = "dec or hex number";
    return value;
}

// Returns the float's bit pattern, not its rounded value: "1" gives 0x3F800000. Failure is
// reported as in IntegerValue, by filling expected and returning 0.
DWORD FloatValue(const std::string& text, std::string& expected)
{
    DWORD value = 0;
    if (!ScanFloat(text, value))
        expected = "float number";
    return value;
}

// Takes the two words in either case, but no digits: "1" fills expected and returns 0, the same
// number that FALSE gives.
DWORD BooleanValue(const std::string& text, std::string& expected)
{
    if (EqualsNoCase(text, "TRUE"))
        return 1;
    if (!EqualsNoCase(text, "FALSE"))
        expected = "TRUE or FALSE";
    return 0;
}

// The values are those of Direct3D 9's D3DTEXTUREOP and go out unchanged, so they must keep
// matching that enumeration. DISABLE is 1 here, not 0.
const NameTable& TextureOps()
{
    static const NameTable table{
        {"DISABLE", 1},
        {"SELECTARG1", 2},
        {"SELECTARG2", 3},
        {"MODULATE", 4},
        {"MODULATE2X", 5},
        {"MODULATE4X", 6},
        {"ADD", 7},
        {"ADDSIGNED", 8},
        {"ADDSIGNED2X", 9},
        {"SUBTRACT", 10},
        {"ADDSMOOTH", 11},
        {"BLENDDIFFUSEALPHA", 12},
        {"BLENDTEXTUREALPHA", 13},
        {"BLENDFACTORALPHA", 14},
        {"BLENDTEXTUREALPHAPM", 15},
        {"BLENDCURRENTALPHA", 16},
        {"PREMODULATE", 17},
        {"MODULATEALPHA_ADDCOLOR", 18},
        {"MODULATECOLOR_ADDALPHA", 19},
        {"MODULATEINVALPHA_ADDCOLOR", 20},
        {"MODULATEINVCOLOR_ADDALPHA", 21},
        {"BUMPENVMAP", 22},
        {"BUMPENVMAPLUMINANCE", 23},
        {"DOTPRODUCT3", 24},
        {"MULTIPLYADD", 25},
        {"LERP", 26},
    };
    return table;
}

// These are the D3DTA argument selectors. The modifier flags, such as complement and alpha
// replicate, have no entries of their own.
const NameTable& TextureArguments()
{
    static const NameTable table{{"DIFFUSE", 0},  {"CURRENT", 1}, {"TEXTURE", 2},    {"TFACTOR", 3},
                                 {"SPECULAR", 4}, {"TEMP", 5},    {"SELECTMASK", 15}};
    return table;
}

// Direct3D keeps the generation mode in the high word and the coordinate set index in the low
// word. A name therefore always stands for its mode with index 0.
const NameTable& TexCoordGenerations()
{
    static const NameTable table{{"CAMERASPACENORMAL", 0x10000},
                                 {"CAMERASPACEPOSITION", 0x20000},
                                 {"CAMERASPACEREFLECTIONVECTOR", 0x30000}};
    return table;
}

// Combined flags are entries of their own, for example COUNT3|PROJECTED is 3 + 256 = 259. They are
// spelled with PROJECTED last and no blanks around the bar.
const NameTable& TextureTransformFlags()
{
    static const NameTable table{{"DISABLE", 0},
                                 {"COUNT1", 1},
                                 {"COUNT2", 2},
                                 {"COUNT3", 3},
                                 {"COUNT4", 4},
                                 {"PROJECTED", 256},
                                 {"COUNT1|PROJECTED", 257},
                                 {"COUNT2|PROJECTED", 258},
                                 {"COUNT3|PROJECTED", 259},
                                 {"COUNT4|PROJECTED", 260}};
    return table;
}

// Tries a number first and a generation name second: "2" gives 2, while "cameraspacenormal" fails
// the scan and gives 0x10000.
DWORD TexCoordIndexValue(const std::string& text, std::string& expected)
{
    DWORD value = 0;
    if (ScanInteger(text, value))
        return value;
    // The lookup reports into a separate string so that the final message can also mention
    // numbers. A non-empty names is the sign that the lookup failed.
    std::string names;
    value = FromTable(TexCoordGenerations(), text, names);
    if (!names.empty())
        expected = "Dec or Hex number or " + names;
    return value;
}

} // namespace

// The state number, a D3DTEXTURESTAGESTATETYPE, decides how the text is read; state 1 with "add"
// gives 7. States without a case return 0 and leave expected alone, so they look like a successful
// zero.
DWORD ParseTextureStageStateValue(DWORD state, const std::string& text, std::string& expected)
{
    switch (state) {
    case 1: // COLOROP
    case 4: // ALPHAOP
        return FromTable(TextureOps(), text, expected);
    case 2:  // COLORARG1
    case 3:  // COLORARG2
    case 5:  // ALPHAARG1
    case 6:  // ALPHAARG2
    case 26: // COLORARG0
    case 27: // ALPHAARG0
    case 28: // RESULTARG
        return FromTable(TextureArguments(), text, expected);
    case 7:  // BUMPENVMAT00
    case 8:  // BUMPENVMAT01
    case 9:  // BUMPENVMAT10
    case 10: // BUMPENVMAT11
    case 22: // BUMPENVLSCALE
    case 23: // BUMPENVLOFFSET
        return FloatValue(text, expected);
    case 11: // TEXCOORDINDEX
        return TexCoordIndexValue(text, expected);
    case 24: // TEXTURETRANSFORMFLAGS
        return FromTable(TextureTransformFlags(), text, expected);
    default:
        return 0;
    }
}

// Works like ParseTextureStageStateValue, but for D3DSAMPLERSTATETYPE numbers: state 6 with
// "linear" gives 2, and a number without a case gives a silent 0.
DWORD ParseSamplerStateValue(DWORD state, const std::string& text, std::string& expected)
{
    static const NameTable addresses{
        {"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}};
    static const NameTable filters{{"NONE", 0}, {"POINT", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3}};
    switch (state) {
    case 1: // ADDRESSU
    case 2: // ADDRESSV
    case 3: // ADDRESSW
        return FromTable(addresses, text, expected);
    case 5: // MAGFILTER
    case 6: // MINFILTER
    case 7: // MIPFILTER
        return FromTable(filters, text, expected);
    case 8: // MIPMAPLODBIAS
        return FloatValue(text, expected);
    // A border colour such as 0xFF00FF00 is read as an integer and keeps its top bit, since
    // ScanInteger works in 64 bits before cutting down to 32.
    case 4:  // BORDERCOLOR
    case 9:  // MAXMIPLEVEL
    case 10: // MAXANISOTROPY
        return IntegerValue(text, expected);
    default:
        return 0;
    }
}

namespace {

// None marks a state that RenderStateValueForm does not list; its text is not read at all and the
// result is 0.
enum class RenderValueKind { None, Table, Boolean, Integer, Float };

// The table pointer is set just for the Table kind and is null for the others, so kind has to be
// checked before it is followed.
struct RenderValueForm {
    RenderValueKind kind = RenderValueKind::None;
    const NameTable* table = nullptr;
};

// Sorts a D3DRENDERSTATETYPE number into the way its text is read, without reading the text
// itself. A new state needs a case here, and ParseRenderStateValue then handles it through its
// kind.
RenderValueForm RenderStateValueForm(DWORD state)
{
    // The tables are static because the returned form points into them after this function has
    // ended. State 7 needs this table rather than the Boolean kind because of its third value,
    // USEW.
    static const NameTable zBuffer{{"FALSE", 0}, {"TRUE", 1}, {"USEW", 2}};
    static const NameTable fillModes{{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}};
    static const NameTable shadeModes{{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}};
    static const NameTable blends{{"ZERO", 1},
                                  {"ONE", 2},
                                  {"SRCCOLOR", 3},
                                  {"INVSRCCOLOR", 4},
                                  {"SRCALPHA", 5},
                                  {"INVSRCALPHA", 6},
                                  {"DESTALPHA", 7},
                                  {"INVDESTALPHA", 8},
                                  {"DESTCOLOR", 9},
                                  {"INVDESTCOLOR", 10},
                                  {"SRCALPHASAT", 11},
                                  {"BOTHSRCALPHA", 12},
                                  {"BOTHINVSRCALPHA", 13}};
    static const NameTable cullModes{{"NONE", 1}, {"CW", 2}, {"CCW", 3}};
    static const NameTable comparisons{{"NEVER", 1},   {"LESS", 2},     {"EQUAL", 3},        {"LESSEQUAL", 4},
                                       {"GREATER", 5}, {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8}};
    static const NameTable fogModes{{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}};
    static const NameTable stencilOps{{"KEEP", 1},    {"ZERO", 2},   {"REPLACE", 3}, {"INCRSAT", 4},
                                      {"DECRSAT", 5}, {"INVERT", 6}, {"INCR", 7},    {"DECR", 8}};
    static const NameTable colorSources{{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}};
    // DISABLE and 0WEIGHTS are different modes with the values 0 and 256, so one cannot stand in
    // for the other.
    static const NameTable vertexBlends{{"DISABLE", 0},  {"1WEIGHTS", 1},   {"2WEIGHTS", 2},
                                        {"3WEIGHTS", 3}, {"TWEENING", 255}, {"0WEIGHTS", 256}};
    static const NameTable patchEdgeStyles{{"DISCRETE", 0}, {"CONTINUOUS", 1}};
    // The order is the reverse of a boolean: ENABLE is 0 and DISABLE is 1, as in
    // D3DDEBUGMONITORTOKENS.
    static const NameTable debugMonitorTokens{{"ENABLE", 0}, {"DISABLE", 1}};
    static const NameTable blendOps{{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}};

    // Stores the address of its argument, so it may be given just the static tables above; a local
    // table would leave the form with a dangling pointer.
    auto table = [](const NameTable& t) { return RenderValueForm{RenderValueKind::Table, &t}; };
    switch (state) {
    case 7:
        return table(zBuffer);
    case 8:
        return table(fillModes);
    case 9:
        return table(shadeModes);
    case 14:
    case 15:
    case 16:
    case 26:
    case 27:
    case 28:
    case 29:
    case 48:
    case 52:
    case 136:
    case 137:
    case 141:
    case 142:
    case 143:
    case 156:
    case 157:
    case 161:
    case 167:
        return {RenderValueKind::Boolean};
    case 19:
    case 20:
        return table(blends);
    case 22:
        return table(cullModes);
    case 23:
    case 25:
    case 56:
        return table(comparisons);
    case 24:
    case 34:
    case 57:
    case 58:
    case 59:
    case 60:
    case 128:
    case 129:
    case 130:
    case 131:
    case 132:
    case 133:
    case 134:
    case 135:
    case 139:
    case 152:
    case 162:
    case 168:
        return {RenderValueKind::Integer};
    case 35:
    case 140:
        return table(fogModes);
    case 36:
    case 37:
    case 38:
    case 154:
    case 155:
    case 158:
    case 159:
    case 160:
    case 166:
    case 170:
    case 195:
        return {RenderValueKind::Float};
    case 53:
    case 54:
    case 55:
        return table(stencilOps);
    case 145:
    case 146:
    case 147:
    case 148:
        return table(colorSources);
    case 151:
        return table(vertexBlends);
    case 163:
        return table(patchEdgeStyles);
    case 165:
        return table(debugMonitorTokens);
    case 171:
        return table(blendOps);
    default:
        return {};
    }
}

} // namespace

// Finds the form for the state, then hands the text to the matching reader. State 19 with
// "srcalpha" goes to the blend table and gives 5. Bad text is reported through expected, while an
// unlisted state returns 0 without a message.
DWORD ParseRenderStateValue(DWORD state, const std::string& text, std::string& expected)
{
    const RenderValueForm form = RenderStateValueForm(state);
    switch (form.kind) {
    case RenderValueKind::Table:
        return FromTable(*form.table, text, expected);
    case RenderValueKind::Boolean:
        return BooleanValue(text, expected);
    case RenderValueKind::Integer:
        return IntegerValue(text, expected);
    case RenderValueKind::Float:
        return FloatValue(text, expected);
    default:
        return 0;
    }
}

int GetShaderConstantType(const std::string& text, std::string& expected)
{
    // The position in this array is the returned type number, from Float4 = 0 to Float4Array = 4,
    // so reordering or inserting names changes the results. The message below lists the same names
    // by hand and has to be kept in step.
    static const char* const kNames[] = {"Float4", "Matrix", "MatrixArray", "MatrixArray4x3", "Float4Array"};
    for (int type = 0; type < static_cast<int>(std::size(kNames)); ++type)
        if (EqualsNoCase(text, kNames[type]))
            return type;
    expected = "\"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"";
    return -1;
}

// Needs all four numbers; with fewer it returns false before the variable is touched. True means
// that the text was read: SetVector still ignores the vector if the variable already has another
// type.
bool ParseVector4(const char* text, EffectVariable& variable)
{
    if (text == nullptr)
        return false;
    D3DXVECTOR4 vector{};
    // A blank in the format matches any amount of white space, even none, so "(1,2,3,4)" is
    // accepted. A blank before a comma is not.
    if (std::sscanf(text, "(%f, %f, %f, %f)", &vector.x, &vector.y, &vector.z, &vector.w) != 4)
        return false;
    variable.SetVector(vector);
    return true;
}

// Follows the C prefixes, so "0x10" gives 16 and "010" gives 8. Missing or unreadable text gives
// -1, which cannot be told from a written "-1".
int ParseIntAttribute(const char* text)
{
    int value = -1;
    if (text == nullptr || std::sscanf(text, "%i", &value) != 1)
        return -1;
    return value;
}
