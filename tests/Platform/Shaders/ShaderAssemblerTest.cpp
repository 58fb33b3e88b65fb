// Token streams of the assembler, derived by hand from the Direct3D 9 token format.
#include "Platform/Shaders/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Platform::AssembleShaderText;

// Turns a stream into text, so that a failed comparison prints tokens in the notation of the
// tables. Each token is padded to eight digits, which keeps the two sides aligned: 0x42 becomes
// "00000042 ".
std::string Hex(const std::vector<DWORD>& tokens)
{
    std::string text;
    // Eight digits, a space and the terminator take 10 bytes, so a 32-bit token fits.
    char word[12];
    for (DWORD token : tokens) {
        std::snprintf(word, sizeof word, "%08X ", token);
        text += word;
    }
    return text;
}

struct TokenCase {
    // Becomes part of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* source;
    // The whole stream, from the version token to the end token 0x0000FFFF. The version token has
    // 0xFFFE for vertex or 0xFFFF for pixel shaders in its high half, and major and minor version
    // in the low bytes: vs_2_x is 0xFFFE0201.
    std::vector<DWORD> tokens;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class AssemblerTokens : public testing::TestWithParam<TokenCase> {};

// Instruction tokens differ between versions. In 1.x, mov is plain 0x00000001; from 2.0 on, bits
// 24-27 hold the number of tokens that follow. So "mov r0, c4[a0.x]" starts with 0x03000001 in
// vs_2_0, for destination, source and address register, while vs_1_1 writes no address token. Bit
// 28 marks a predicated instruction, whose predicate token comes right after the destination, and
// bit 30 marks a co-issued one.
TEST_P(AssemblerTokens, ProducesTheExpectedStream)
{
    const Platform::AssembledShader shader = AssembleShaderText(GetParam().source);
    // The first message is read only when the check fails, and then the list has at least one
    // entry. Stopping here avoids a second, less telling failure from comparing streams.
    ASSERT_TRUE(shader.errors.empty()) << shader.errors.front();
    EXPECT_EQ(Hex(shader.tokens), Hex(GetParam().tokens));
}

// Register fields: type low bits at 28-30, high bits at 11-12; r=0 v=1 c=2 a/t=3
// rastout=4 attrout=5 texcrdout/output=6 colorout=8 sampler=10 predicate=19.
const TokenCase kTokenCases[] = {
    {"VertexShader11",
     "vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c0\n",
     {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40000,
      0x0000FFFF}},
    {"VertexOutputs11",
     "vs.1.1\ndcl_texcoord0 v7\nmov oT1.xy, v7\nmov oD0, c0.w\nmov oFog, r0.x\n",
     {0xFFFE0101, 0x0000001F, 0x80000005, 0x900F0007, 0x00000001, 0xE0030001, 0x90E40007, 0x00000001,
      0xD00F0000, 0xA0FF0000, 0x00000001, 0xC00F0001, 0x80000000, 0x0000FFFF}},
    {"PixelShader11",
     "ps.1.1\ntex t0\nmul r0, t0, v0\n",
     {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000005, 0x800F0000, 0xB0E40000, 0x90E40000, 0x0000FFFF}},
    {"PixelShader10IsAssembledAs11",
     "ps.1.0\ntex t0\nmul r0, t0, v0\n",
     {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000005, 0x800F0000, 0xB0E40000, 0x90E40000, 0x0000FFFF}},
    {"PixelShader14Phases",
     "ps.1.4\ntexld r0, t0\nphase\ntexcrd r1.rgb, t1\nmov r0, r0\n",
     {0xFFFF0104, 0x00000042, 0x800F0000, 0xB0E40000, 0x0000FFFD, 0x00000040, 0x80070001, 0xB0E40001,
      0x00000001, 0x800F0000, 0x80E40000, 0x0000FFFF}},
    {"InstructionAndSourceModifiers",
     "ps.1.1\nmad_x2_sat r0.rgb, -t0_bx2, 1-v0.a, c0.b\n",
     {0xFFFF0101, 0x00000004, 0x81170000, 0xB5E40000, 0x96FF0000, 0xA0AA0000, 0x0000FFFF}},
    {"CoIssue",
     "ps.1.1\nmov r0.rgb, v0\n+mov r0.a, v1\n",
     {0xFFFF0101, 0x00000001, 0x80070000, 0x90E40000, 0x40000001, 0x80080000, 0x90E40001, 0x0000FFFF}},
    {"Definition",
     "vs.1.1\ndef c0, 1.0, 0.5f, -2, 0\n",
     {0xFFFE0101, 0x00000051, 0xA00F0000, 0x3F800000, 0x3F000000, 0xC0000000, 0x00000000, 0x0000FFFF}},
    {"RelativeAddress11",
     "vs.1.1\nmov r0, c[a0.x + 4]\n",
     {0xFFFE0101, 0x00000001, 0x800F0000, 0xA0E42004, 0x0000FFFF}},
    {"RelativeAddress20HasAddressToken",
     "vs_2_0\nmova a0.x, r1.x\nmov r0, c4[a0.x]\n",
     {0xFFFE0200, 0x0200002E, 0xB0010000, 0x80000001, 0x03000001, 0x800F0000, 0xA0E42004, 0xB0000000,
      0x0000FFFF}},
    {"PixelShader20Declarations",
     "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n",
     {0xFFFF0200, 0x0200001F, 0x80000000, 0xB0030000, 0x0200001F, 0x90000000, 0xA00F0800, 0x03000042,
      0x800F0000, 0xB0E40000, 0xA0E40800, 0x02000001, 0x800F0800, 0x80E40000, 0x0000FFFF}},
    {"VertexShader30Output",
     "vs_3_0\ndcl_texcoord1 o3.xy\ndcl_cube s1\n",
     {0xFFFE0300, 0x0200001F, 0x80010005, 0xE0030003, 0x0200001F, 0x98000000, 0xA00F0801, 0x0000FFFF}},
    {"ComparisonAndPredicate",
     "ps_3_0\nsetp_lt p0.x, r0.x, c0.x\n(p0.x) mov_sat_pp r1, -r2_abs\n",
     {0xFFFF0300, 0x0304005E, 0xB0011000, 0x80000000, 0xA0000000, 0x13000001, 0x803F0001, 0xB0001000,
      0x8CE40002, 0x0000FFFF}},
    // Instruction token: opcode ifc (41) / breakc (45) / setp (94), the comparison in
    // bits 16-18 (gt 1, eq 2, ge 3, lt 4, ne 5, le 6), two parameter tokens.
    {"IfLessThanPixelShader30",
     "ps_3_0\nif_lt r3.x, r4.y\nmov r0, c0\nendif\n",
     {0xFFFF0300, 0x02040029, 0x80000003, 0x80550004, 0x02000001, 0x800F0000, 0xA0E40000, 0x0000002B,
      0x0000FFFF}},
    {"EveryComparisonOfIfVertexShader2x",
     "vs_2_x\nif_gt r0.x, r1.x\nendif\nif_eq r0.x, r1.x\nendif\nif_ge r0.x, r1.x\nendif\n"
     "if_le r0.x, r1.x\nendif\nif_ne r0.x, r1.x\nendif\n",
     {0xFFFE0201, 0x02010029, 0x80000000, 0x80000001, 0x0000002B, 0x02020029, 0x80000000, 0x80000001,
      0x0000002B, 0x02030029, 0x80000000, 0x80000001, 0x0000002B, 0x02060029, 0x80000000, 0x80000001,
      0x0000002B, 0x02050029, 0x80000000, 0x80000001, 0x0000002B, 0x0000FFFF}},
    {"BreakAndSetpComparisons",
     "ps_3_0\nrep i0\nbreak_ge r0.x, c0.x\nendrep\nsetp_ne p0, r0, c1\n",
     {0xFFFF0300, 0x01000026, 0xF0E40000, 0x0203002D, 0x80000000, 0xA0000000, 0x00000027, 0x0305005E,
      0xB00F1000, 0x80E40000, 0xA0E40001, 0x0000FFFF}},
    {"CommentsAndMacros",
     "; heading\nvs.1.1 // version\n/* a block\n   over lines */ mov oPos, v0 ; tail\n",
     {0xFFFE0101, 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF}},
    {"DefineDirective",
     "vs.1.1\n#define ZERO c0\nmov r0, ZERO\n",
     {0xFFFE0101, 0x00000001, 0x800F0000, 0xA0E40000, 0x0000FFFF}},
};

// Runs the test once for each row, so a new row in the table needs no other change.
INSTANTIATE_TEST_SUITE_P(Assembler, AssemblerTokens, testing::ValuesIn(kTokenCases),
                         [](const testing::TestParamInfo<TokenCase>& info) {
                             // Without this function the cases would be numbered. With it a single
                             // one can be picked by name, as in
                             // Assembler/AssemblerTokens.ProducesTheExpectedStream/CoIssue.
                             return std::string(info.param.name);
                         });

TEST(Assembler, MacrosFromTheCallerReplaceWholeNames)
{
    // SOURCE is also the beginning of SOURCES. Replacing it as a mere piece of text would turn the
    // second operand into "v0S"; matching whole names gives v1, seen as 0x90E40001 in the last
    // instruction.
    const Platform::AssembledShader shader = AssembleShaderText("vs.1.1\nmov oPos, SOURCE\nmov r0, SOURCES\n",
                                                                {{"SOURCE", "v0"}, {"SOURCES", "v1"}});
    ASSERT_TRUE(shader.errors.empty());
    EXPECT_EQ(Hex(shader.tokens), Hex({0xFFFE0101, 0x00000001, 0xC00F0000, 0x90E40000, 0x00000001, 0x800F0000,
                                       0x90E40001, 0x0000FFFF}));
}

// A faulty source and the messages it must give, in order. The messages are compared by their
// beginnings, so a row can leave out wording that doesn't matter to it.
struct ErrorCase {
    const char* name;
    const char* source;
    std::vector<std::string> messageStarts; // one per expected message
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class AssemblerErrors : public testing::TestWithParam<ErrorCase> {};

// Line and column count from 1 and refer to the source as written. In "mov r0, c0, c1" the surplus
// operand starts at column 13, so the message begins with (2,13). With too few operands there is
// nothing to point at, and the instruction's own column is given.
TEST_P(AssemblerErrors, ReportsLineAndColumn)
{
    const Platform::AssembledShader shader = AssembleShaderText(GetParam().source);
    // One error is enough to withhold the whole stream. In EveryFaultyLineIsReported the fourth
    // line is valid, yet no tokens may come out.
    EXPECT_TRUE(shader.tokens.empty());
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(shader.errors.size(), GetParam().messageStarts.size()) << testing::PrintToString(shader.errors);
    for (size_t i = 0; i < shader.errors.size(); ++i)
        EXPECT_EQ(shader.errors[i].rfind(GetParam().messageStarts[i], 0), 0u) << shader.errors[i];
}

// Rows with a single message also check that one fault doesn't set off further ones. Faults in
// expanded text are reported where the macro is used: SelfReferentialMacro expects column 11, the
// y in "mov oPos, y". In MacroExpansionTooLong each of three levels repeats the one below it 16
// times, so d stands for 4096 copies of a; the assembler has to give up with a message instead of
// building all that text.
const ErrorCase kErrorCases[] = {
    {"EmptyText", "", {"(1,1): error: shader version expected"}},
    {"NoVersionLine", "mov r0, c0\nmov r1, c1\n", {"(1,1): error: shader version expected"}},
    {"UnknownVersion", "vs.4.0\n", {"(1,1): error: shader version expected"}},
    {"VertexShader10DoesNotExist", "vs.1.0\n", {"(1,1): error: shader version expected"}},
    {"TooManyOperands", "vs.1.1\nmov r0, c0, c1\n", {"(2,13): error: 'mov' takes 2 operand(s), found 3"}},
    {"TooFewOperands", "vs.1.1\nmad r0, c0, c1\n", {"(2,1): error: 'mad' takes 4 operand(s), found 3"}},
    {"RegisterOutOfRange", "ps.1.1\nmov r2, v0\n", {"(2,5): error: register r2 is out of range in ps_1_1"}},
    {"RegisterOfOtherShaderKind", "vs.1.1\nmov oC0, r0\n", {"(2,5): error: register 'oc' is not available"}},
    {"UnknownInstruction", "vs.1.1\n  foo r0\n", {"(2,3): error: unknown instruction 'foo'"}},
    {"InstructionOfOtherVersion",
     "ps.1.1\ntexld r0, t0\n",
     {"(2,1): error: instruction 'texld' is not supported in ps_1_1"}},
    {"BadWriteMask", "vs.1.1\nmov r0.xx, v0\n", {"(2,8): error: invalid write mask 'xx'"}},
    {"BadSwizzle", "vs.1.1\nmov r0, v0.xq\n", {"(2,12): error: invalid swizzle 'xq'"}},
    {"BadModifier", "ps.1.1\nmov_x3 r0, v0\n", {"(2,4): error: invalid modifier '_x3' for 'mov'"}},
    {"BadNumber", "vs.1.1\ndef c0, 1, two, 3, 4\n", {"(2,12): error: number expected, found 'two'"}},
    {"SamplerWithoutTextureType", "ps_2_0\ndcl s0\n", {"(2,1): error: a sampler declaration needs"}},
    {"TextureTypeOnInput", "ps_2_0\ndcl_2d t0\n", {"(2,1): error: only samplers take a texture type"}},
    {"VertexInputWithoutUsage", "vs.1.1\ndcl v0\n", {"(2,1): error: this declaration needs a usage"}},
    {"UsageOnPixelShader20Input",
     "ps_2_0\ndcl_texcoord0 t0\n",
     {"(2,1): error: this register takes no usage"}},
    {"ComparingIfNotInPixelShader20",
     "ps_2_0\nif_lt r0.x, r1.x\n",
     {"(2,1): error: instruction 'ifc' is not supported in ps_2_0"}},
    {"IfWithUnknownComparison",
     "ps_3_0\nif_xy r0.x, r1.x\n",
     {"(2,3): error: invalid modifier '_xy' for 'if'"}},
    // A macro never expands inside its own expansion: the register stays unknown.
    {"SelfReferentialMacro", "vs.1.1\n#define y y y y y y y y y y\nmov oPos, y\n", {"(3,11): error:"}},
    {"MacroExpansionTooLong",
     "vs.1.1\n#define a xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n#define b a a a a a a a a a a a a a a a a\n"
     "#define c b b b b b b b b b b b b b b b b\n#define d c c c c c c c c c c c c c c c c\nmov r0, d\n",
     {"(6,1): error: macro expansion too long"}},
    {"SecondPhase", "ps.1.4\nphase\nphase\n", {"(3,1): error: only one phase is allowed"}},
    {"IncludeIsRefused",
     "vs.1.1\n#include \"other.vsh\"\n",
     {"(2,1): error: unsupported preprocessor directive"}},
    {"EveryFaultyLineIsReported",
     "vs.1.1\nfoo\nmov r0\nmov r0, v0\nbar\n",
     {"(2,1): error:", "(3,1): error:", "(5,1): error:"}},
};

// Shares the prefix Assembler with the token cases. The names stay distinct because the fixture's
// name follows the prefix.
INSTANTIATE_TEST_SUITE_P(Assembler, AssemblerErrors, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// Whole programs of the kinds the renderers and effects carry.
const char* const kWholePrograms[] = {
    // Wind-swayed blade with fog and distance fade (vertex shader 1.1).
    R"(vs.1.1
; inputs: v0 position, v7 texture coordinate (u, v, blade scale)
dcl_position v0
dcl_texcoord v7
mul r0, c14, v0.x
mad r0, c15, v0.y, r0
mad r0, c1.x, c16, r0
frc r0.xy, r0
frc r1.xy, r0.zwzw
mov r0.zw, r1.xyxy
mad r0, r0, c10.x, -c0.y
mul r0, r0, c17.w
mul r1, r0, r0
mul r2, r1, r0
mad r3, r2, c8.x, r0
mul r2, r2, r1
mad r3, r2, c8.y, r3
dp4 r4.x, r3, c11
dp4 r4.y, r3, c12
dp4 r4.z, r3, c13
add r5.x, c0.z, -v7.y
mul r5.x, r5.x, r5.x
mul r5.x, r5.x, v7.z
mad r6.xyz, r4, r5.x, v0
mov r6.w, c0.z
m4x4 oPos, r6, c4
dp4 r7.x, r3, c18
mad r8.xz, -r7.x, c19.xz, c19.y
mad r8.y, -r7.x, c19.x, c19.y
mul oD0.xyz, r8, c38
m4x3 r9.xyz, v0, c23
dp3 r9.w, r9, r9
rsq r9.w, r9.w
rcp r9.w, r9.w
add r10.x, r9.w, -c37.x
mul r10.x, r10.x, c37.y
max r10.x, r10.x, c0.x
min r10.x, r10.x, c0.z
add oD0.w, c0.z, -r10.x
mul r11.x, r9.w, c22.w
expp r11.y, -r11.x
mov oFog, r11.y
mov oT0, v7
add r1.x, r6.x, -c21.x
mad oT1.x, -r1.x, c20.x, c0.z
add r1.y, r6.y, -c21.y
mul oT1.y, r1.y, c20.y
)",
    // Reflection through a normal map (pixel shader 1.0).
    "ps.1.0\ntex t0\ntexbem t1, t0\nmov r0, t1\n",
    // Bump and specular with a light map (pixel shader 1.1).
    R"(ps.1.1
def c0, 0.5, 0.5, 0.5, 1.0
tex t0
tex t1
tex t2
texcoord t3
dp3_sat r1, t1_bx2, v0_bx2
mul r0, t0, r1
dp3_sat r1.a, t1_bx2, t3_bx2
mul r1.a, r1.a, r1.a
mad r0.rgb, r1.a, c0, r0
+mov r0.a, t0.a
mul_x2 r0.rgb, r0, t2
)",
    // Two phases with dependent reads (pixel shader 1.4).
    R"(ps.1.4
def c0, 0.5, 0.5, 0.5, 0.5
texld r0, t0
texcrd r1.rgb, t1
texld r2, t2
dp3 r3.rgb, r0_bx2, r1
mad r4.rgb, r0_bx2, r3_x2, -r1
phase
texld r4, r4
texld r5, t0
lrp r0.rgb, c0, r4, r5
cmp r0.a, r2.a, r5.a, c0.a
)",
};

// Checks that longer programs get through, not which tokens they give. They combine features that
// the token table tests singly or not at all, such as m4x3, expp, texbem, a co-issued mov after
// mad, and a texture read after the phase that takes its coordinates from a register computed
// before it.
TEST(Assembler, WholeProgramsAssemble)
{
    for (const char* program : kWholePrograms) {
        const Platform::AssembledShader shader = AssembleShaderText(program);
        // Doesn't stop the test, so the program and its messages are printed before the size check
        // below can end the run.
        EXPECT_TRUE(shader.errors.empty()) << program << "\n" << testing::PrintToString(shader.errors);
        // Version and end token alone make two, so more than two means that instructions were
        // written. It also keeps back() below from being called on an empty stream. A failure here
        // skips the remaining programs.
        ASSERT_GT(shader.tokens.size(), 2u);
        EXPECT_EQ(shader.tokens.back(), 0x0000FFFFu);
    }
}

} // namespace
