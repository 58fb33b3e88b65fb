// Names and literal values of effect descriptions.
#include "Effects/EffectDescriptionValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

// Runs the parsers and name tables that turn the text of an effect description into Direct3D 9
// numbers, and checks the hint each gives for text it refuses. State values go through one
// parameterised test, a row per case; names, references, constants and sizes have plain tests
// below. The state parsers and name lookups share one convention: they return the number and fill
// a caller's string, which stays empty on success and otherwise lists what would have been
// accepted.
struct ValueCase {
    DWORD (*parse)(DWORD, const std::string&, std::string&);
    DWORD state;
    const char* text;
    DWORD value;
    const char* expected; // empty: accepted
};

class StateValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(StateValueTest, ParsesOrSaysWhatItExpected)
{
    const ValueCase& c = GetParam();
    std::string expected;
    const DWORD value = c.parse(c.state, c.text, expected);
    EXPECT_EQ(expected, c.expected) << c.text;
    // The string decides, not the returned number: 0 can also be a proper value, so it is only
    // required to be 0 once a hint has been given.
    if (expected.empty())
        EXPECT_EQ(value, c.value) << c.text;
    else
        EXPECT_EQ(value, 0u);
}

// The hint names the whole table in alphabetical order. A bare number is no substitute for a name
// here: "2" is refused although Count2 has the value 2.
const char* const kTransformFlags =
    "COUNT1, COUNT1|PROJECTED, COUNT2, COUNT2|PROJECTED, COUNT3, COUNT3|PROJECTED, "
    "COUNT4, COUNT4|PROJECTED, DISABLE, PROJECTED";

// The state number selects the kind of value, and each parser has its own numbering: 24 takes flag
// names for a texture stage but a number for a render state. Flags joined by a bar are combined,
// so count3|PROJECTED gives 3 + 256 = 259. Integers follow C prefixes and stop at the first
// foreign character: "010" is octal 8 and "1.5" gives 1. Float states return the bits of the
// float, not a rounded integer.
INSTANTIATE_TEST_SUITE_P(
    Values, StateValueTest,
    ::testing::Values(ValueCase{ParseTextureStageStateValue, 1, "Modulate2x", 5, ""},
                      ValueCase{ParseTextureStageStateValue, 4, "MODULATE2X", 5, ""},
                      ValueCase{ParseTextureStageStateValue, 2, "TFactor", 3, ""},
                      ValueCase{ParseTextureStageStateValue, 24, "Count2", 2, ""},
                      ValueCase{ParseTextureStageStateValue, 24, "count3|PROJECTED", 259, ""},
                      ValueCase{ParseTextureStageStateValue, 24, "2", 0, kTransformFlags},
                      ValueCase{ParseTextureStageStateValue, 11, "1", 1, ""},
                      ValueCase{ParseTextureStageStateValue, 11, "0x10001", 0x10001, ""},
                      ValueCase{ParseTextureStageStateValue, 11, "CameraSpaceReflectionVector", 0x30000, ""},
                      ValueCase{ParseTextureStageStateValue, 11, "Sphere", 0,
                                "Dec or Hex number or CAMERASPACENORMAL, CAMERASPACEPOSITION, "
                                "CAMERASPACEREFLECTIONVECTOR"},
                      ValueCase{ParseTextureStageStateValue, 7, "0.5", std::bit_cast<DWORD>(0.5f), ""},
                      ValueCase{ParseRenderStateValue, 195, "-0.0001", std::bit_cast<DWORD>(-0.0001f), ""},
                      ValueCase{ParseRenderStateValue, 60, "0x80808080", 0x80808080, ""},
                      ValueCase{ParseRenderStateValue, 60, "0xFF808080", 0xFF808080, ""},
                      ValueCase{ParseRenderStateValue, 24, "1.5", 1, ""},
                      ValueCase{ParseRenderStateValue, 24, "010", 8, ""},
                      ValueCase{ParseRenderStateValue, 24, "much", 0, "dec or hex number"},
                      ValueCase{ParseRenderStateValue, 27, "true", 1, ""},
                      ValueCase{ParseRenderStateValue, 27, "yes", 0, "TRUE or FALSE"},
                      ValueCase{ParseRenderStateValue, 7, "UseW", 2, ""},
                      ValueCase{ParseRenderStateValue, 19, "SrcAlpha", 5, ""},
                      ValueCase{ParseRenderStateValue, 171, "RevSubtract", 3, ""},
                      ValueCase{ParseRenderStateValue, 151, "0Weights", 256, ""},
                      ValueCase{ParseSamplerStateValue, 1, "Clamp", 3, ""},
                      ValueCase{ParseSamplerStateValue, 5, "Anisotropic", 3, ""},
                      ValueCase{ParseSamplerStateValue, 8, "x", 0, "float number"},
                      ValueCase{ParseSamplerStateValue, 4, "0xFF000000", 0xFF000000, ""}));

TEST(EffectNameTables, StateNamesIgnoreCaseAndListTheTableOnAMiss)
{
    std::string expected;
    EXPECT_EQ(LookUpTextureStageState("ColorOp", expected), 1u);
    EXPECT_EQ(LookUpTextureStageState("ColourOp", expected), 0u);
    EXPECT_EQ(expected,
              "ALPHAARG0, ALPHAARG1, ALPHAARG2, ALPHAOP, BUMPENVLOFFSET, BUMPENVLSCALE, BUMPENVMAT00, "
              "BUMPENVMAT01, BUMPENVMAT10, BUMPENVMAT11, COLORARG0, COLORARG1, COLORARG2, COLOROP, "
              "RESULTARG, TEXCOORDINDEX, TEXTURETRANSFORMFLAGS");
    struct NameCase {
        DWORD (*lookUp)(const std::string&, std::string&);
        const char* name;
        DWORD value; // 0: not found
    };
    // A row with value 0 must be a miss, as the last check ties an empty hint to a non-zero value.
    // Do not add FLOAT1 or POSITION here: Direct3D numbers both 0, so a match would look like a
    // miss.
    for (const NameCase& c :
         {NameCase{LookUpRenderState, "PointSizeMin", 155}, NameCase{LookUpRenderState, "PointSize_Min", 0},
          NameCase{LookUpRenderState, "DepthBias", 195}, NameCase{LookUpRenderState, "BlendOp", 171},
          NameCase{LookUpRenderState, "ZEnable", 7}, NameCase{LookUpSamplerState, "SRGBTexture", 0},
          NameCase{LookUpSamplerState, "MaxAnisotropy", 10}, NameCase{LookUpTransform, "World", 0},
          NameCase{LookUpTransform, "Texture1", 17}, NameCase{LookUpDeclarationType, "Color", 4},
          NameCase{LookUpDeclarationUsage, "TexCoord", 5}}) {
        // A fresh string for each row, so that a hint from an earlier miss cannot leak into the
        // next check.
        std::string missing;
        EXPECT_EQ(c.lookUp(c.name, missing), c.value) << c.name;
        EXPECT_EQ(missing.empty(), c.value != 0) << c.name;
    }
}

TEST(EffectNameTables, RenderStateTableHoldsTheDocumentedRange)
{
    std::string names;
    // No state is called "?", so the miss returns the full list; names hold no commas, which makes
    // the count commas plus one.
    LookUpRenderState("?", names);
    EXPECT_EQ(std::count(names.begin(), names.end(), ',') + 1,
              69); // 68 from ZENABLE to BLENDOP, and DEPTHBIAS
}

TEST(EffectNameTables, VariableReferencesAndConstants)
{
    std::string name;
    EXPECT_TRUE(ParseVariableReference("variable:Diffuse", name));
    EXPECT_EQ(name, "Diffuse");
    // The prefix is matched without regard to case, and a reference with nothing after the colon
    // still counts, with an empty name.
    EXPECT_TRUE(ParseVariableReference("Variable:", name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(ParseVariableReference("Var:X", name));
    EXPECT_FALSE(ParseVariableReference(nullptr, name));

    std::string expected;
    EXPECT_EQ(GetShaderConstantType("matrixarray4x3", expected), SCTMatrixArray4x3);
    EXPECT_EQ(GetShaderConstantType("Float3", expected), -1);
    EXPECT_EQ(expected, "\"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"");

    EffectVariable variable("", "");
    EXPECT_TRUE(ParseVector4("(0,0,1,1)", variable));
    EXPECT_EQ(variable.GetVector()->z, 1.0f);
    EXPECT_FALSE(ParseVector4("(1, 2, 3)", variable));
    EXPECT_EQ(ParseIntAttribute("0x10"), 16);
    EXPECT_EQ(ParseIntAttribute("r"), -1);
    // Absent and unreadable attributes both come back as -1.
    EXPECT_EQ(ParseIntAttribute(nullptr), -1);
    // Sizes are in bytes: type 2 is three floats, 3 * 4 = 12. A type that descriptions have no
    // name for, such as 9, has size 0.
    EXPECT_EQ(GetDeclarationTypeSize(2), 12u);
    EXPECT_EQ(GetDeclarationTypeSize(9), 0u);
}

} // namespace
