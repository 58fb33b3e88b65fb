// The shader translator on streams it must refuse, and on what decides its output
// without GL (the pixel shader 1.x key, the vertex inputs it reports).
#include "Platform/Shaders/ShaderTranslator.h"
#include "Platform/D3D9Types.h"
#include "Platform/Shaders/HlslCompiler.h"
#include "Platform/Shaders/HlslTranslation.h"
#include "Platform/Shaders/ShaderAssembler.h"
#include "Platform/Shaders/ShaderTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform::ShaderTranslationKey;
using namespace Platform::ShaderTokens;

// Assembler errors fail the test but do not stop it: the tokens are returned in either case, and
// the caller goes on with them.
std::vector<DWORD> Assemble(const std::string& text)
{
    Platform::AssembledShader shader = Platform::AssembleShaderText(text, {});
    EXPECT_TRUE(shader.errors.empty()) << (shader.errors.empty() ? "" : shader.errors.front());
    return shader.tokens;
}

struct RefusedCase {
    // Also becomes the last part of the test's name, so it has to be unique in the suite and may
    // hold only letters, digits and underscores.
    const char* name;
    std::vector<DWORD> tokens;
    const char* cause; // a part of the logged cause

    // GoogleTest finds this overload by argument-dependent lookup and prints the case's name with
    // it, instead of a dump of the object's bytes.
    friend void PrintTo(const RefusedCase& test, std::ostream* out) { *out << test.name; }
};

class RefusedStreamTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedStreamTest, IsRefusedWithItsCause)
{
    const RefusedCase& test = GetParam();
    // All cases use a default key, so a refusal can come only from the tokens. A refused stream
    // must leave no partial GLSL behind, and the error has to contain the expected cause somewhere
    // in its text.
    const Platform::ShaderTranslation result =
        Platform::TranslateShader(test.tokens.data(), test.tokens.size(), ShaderTranslationKey{});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.glsl.empty());
    EXPECT_NE(result.error.find(test.cause), std::string::npos) << result.error;
}

// Holds the instruction token alone. Its length field counts the operand tokens that follow, two
// for a mov, and each stream has to supply them itself.
const DWORD kMovR0C0 = static_cast<DWORD>(Opcode::Mov) | 2u << InstructionLengthShift;
// A destination operand carries a write mask, a source operand a swizzle in its place, so kR0 and
// kC0 are not interchangeable.
const DWORD kR0 = RegisterBits(RegisterType::Temp, 0) | WriteMaskAll;
const DWORD kC0 = RegisterBits(RegisterType::Const, 0) | SwizzleIdentity;

// Each stream has one defect. 0x77 is the 119 that the message names. CommentPastTheEnd claims 50
// DWORDs where one is left, so its end token counts as part of the comment and is reported as
// absent. UnclosedLoop opens a rep and ends without closing it.
INSTANTIATE_TEST_SUITE_P(
    Translator, RefusedStreamTest,
    ::testing::Values(
        RefusedCase{"UnknownOpcode", {VersionToken(true, 2, 0), 0x77, EndToken}, "unknown opcode 119"},
        RefusedCase{"TemporaryOutOfRange",
                    {VersionToken(true, 2, 0), kMovR0C0, RegisterBits(RegisterType::Temp, 40) | WriteMaskAll,
                     kC0, EndToken},
                    "out of range"},
        RefusedCase{
            "ConstantOutOfRange",
            {VersionToken(true, 2, 0), kMovR0C0, kR0, RegisterBits(RegisterType::Const, 300), EndToken},
            "out of range"},
        // The length says two operands; the stream ends after one.
        RefusedCase{"CutShort", {VersionToken(true, 2, 0), kMovR0C0, kR0}, "cut short"},
        RefusedCase{"NoEndToken", {VersionToken(false, 1, 1)}, "no end token"},
        RefusedCase{
            "CommentPastTheEnd", {VersionToken(false, 1, 1), CommentToken(50), EndToken}, "no end token"},
        RefusedCase{"UnknownVersion", {0x12340000, EndToken}, "version"}, RefusedCase{"Empty", {}, "empty"},
        RefusedCase{"UnclosedLoop",
                    {VersionToken(false, 2, 0),
                     static_cast<DWORD>(Opcode::Rep) | 1u << InstructionLengthShift,
                     RegisterBits(RegisterType::ConstInt, 0) | SwizzleIdentity, EndToken},
                    "not closed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShaderTranslatorTest, PixelShader1xSamplesTheKindOfTheBoundTexture)
{
    // A ps.1.1 `tex` instruction does not say what kind of texture it samples, so the translator
    // has to take the kind from the key. The same tokens are translated twice, and only
    // samplerKinds[0] differs; the default key has to give a 2D sampler.
    const std::vector<DWORD> tokens = Assemble("ps.1.1\ntex t0\nmov r0, t0\n");
    ShaderTranslationKey key{};
    const auto flat = Platform::TranslateShader(tokens.data(), tokens.size(), key);
    key.samplerKinds[0] = Platform::kSamplerCube;
    const auto cube = Platform::TranslateShader(tokens.data(), tokens.size(), key);
    ASSERT_TRUE(flat.ok && cube.ok) << flat.error << cube.error;
    EXPECT_NE(flat.glsl.find("sampler2D s0"), std::string::npos);
    EXPECT_NE(cube.glsl.find("samplerCube s0"), std::string::npos);
}

TEST(ShaderTranslatorTest, PixelShader10RunsAsPixelShader11)
{
    std::vector<DWORD> tokens = Assemble("ps.1.1\ntex t0\nmov r0, t0\n");
    const auto as11 = Platform::TranslateShader(tokens.data(), tokens.size(), ShaderTranslationKey{});
    // Only the version token is replaced. Every other token stays the same, so the GLSL can be
    // compared as whole text.
    tokens[0] = VersionToken(true, 1, 0);
    const auto as10 = Platform::TranslateShader(tokens.data(), tokens.size(), ShaderTranslationKey{});
    ASSERT_TRUE(as10.ok) << as10.error;
    EXPECT_EQ(as10.glsl, as11.glsl);
}

TEST(ShaderTranslatorTest, VertexShaderReportsTheUsageOfEachInputRegister)
{
    // The result is indexed by register number, not by order of declaration: v3 is reported in
    // inputs[3], and the undeclared v1 leaves a gap. dcl_texcoord2 is split into the usage
    // TEXCOORD and the index 2.
    const std::vector<DWORD> tokens = Assemble(
        "vs.1.1\ndcl_position v0\ndcl_tangent v3\ndcl_texcoord2 v5\nmov oPos, v0\nadd oT0, v3, v5\n");
    const auto result = Platform::TranslateShader(tokens.data(), tokens.size(), ShaderTranslationKey{});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.inputs[0].declared);
    EXPECT_EQ(result.inputs[0].usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(result.inputs[3].usage, D3DDECLUSAGE_TANGENT);
    EXPECT_EQ(result.inputs[5].usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(result.inputs[5].index, 2);
    EXPECT_FALSE(result.inputs[1].declared);
}

} // namespace

namespace {

TEST(HlslTranslationTest, MalformedSpirvIsRefusedWithSpirvCrossCause)
{
    // Five words make up a SPIR-V header. The two after it are junk in the place of the first
    // instruction, so the input is neither empty nor too short for a header.
    const std::vector<uint32_t> spirv = {0x07230203, 0x00010000, 0, 100, 0, 0xDEADBEEF, 0x12345678};
    const Platform::HlslTranslation result =
        Platform::TranslateHlsl(spirv, Platform::ShaderConstantTableData{}, true, ShaderTranslationKey{});
    EXPECT_FALSE(result.translation.ok);
    // rfind with position 0 can match only at the start, so this checks that the error begins with
    // the prefix.
    EXPECT_EQ(result.translation.error.rfind("SPIRV-Cross: ", 0), 0u) << result.translation.error;
}

TEST(HlslTranslationTest, VertexInputsTakeTheirSemanticsInDeclarationOrder)
{
    // Parameters are numbered as they are written, so uv is input 0 although POSITION comes
    // second. The 1 in TEXCOORD1 is the semantic's index and has nothing to do with the input's
    // number.
    const Platform::CompiledHlsl compiled = Platform::CompileHlsl(
        "float4 main(float2 uv : TEXCOORD1, float4 position : POSITION, float3 normal : NORMAL) : POSITION\n"
        "{ return position + float4(uv, normal.x, 0); }\n",
        {}, "main", "vs_3_0");
    ASSERT_TRUE(compiled.errors.empty()) << compiled.errors.front();
    const Platform::HlslTranslation result =
        Platform::TranslateHlsl(compiled.spirv, compiled.constants, false, ShaderTranslationKey{});
    ASSERT_TRUE(result.translation.ok) << result.translation.error;
    const auto& inputs = result.translation.inputs;
    EXPECT_EQ(inputs[0].usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(inputs[0].index, 1);
    EXPECT_EQ(inputs[1].usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(inputs[2].usage, D3DDECLUSAGE_NORMAL);
    EXPECT_FALSE(inputs[3].declared);
}

} // namespace
