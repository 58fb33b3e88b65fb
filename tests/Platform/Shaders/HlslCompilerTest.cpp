// D3DXCompileShader: code layout, constant table, profiles, entry points and messages.
#include "Platform/Shaders/HlslCompiler.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Shaders/HlslLegacySyntax.h"
#include "Platform/Shaders/HlslTranslation.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

namespace {

// Releases a COM object at the end of a test.
template <typename T> struct Owned {
    // Null until a call fills it; a failed compile may leave it so.
    T* p = nullptr;
    ~Owned()
    {
        if (p != nullptr)
            p->Release();
    }
    // Lets `&code` be passed straight as an out parameter. The pointer is overwritten without a
    // release, so each object is filled once.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// Tint's fixed c2 leaves a gap of two registers below it, while Transform and Strength have no
// register of their own and show how the gap is used.
const char* kTwoTextures = R"(sampler Diffuse : register(s0);
sampler Bump : register(s1);
float4 Tint : register(c2);
float4x4 Transform;
float Strength;

float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float4 colour = tex2D(Diffuse, uv) * tex2D(Bump, uv) * Tint;
    return colour + mul(float4(uv, 0, 1), Transform) * Strength;
}
)";

// Compiles in its constructor and keeps all the results, so a test reads `hr` first and then the
// code, the table or the messages. The buffers and the table are released together with the
// object.
struct Compiled {
    HRESULT hr;
    Owned<ID3DXBuffer> code, errors;
    Owned<ID3DXConstantTable> table;

    Compiled(const std::string& source, const char* profile, const char* entry = "main",
             const D3DXMACRO* macros = nullptr)
    {
        // There is no include handler, so a source with an #include is expected to fail. The
        // length leaves out the terminating null.
        hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), macros, nullptr, entry,
                               profile, 0, &code, &errors, &table);
    }
    // Needs a successful compile: without code the pointer is null, which is why tests assert `hr`
    // before they read tokens.
    const DWORD* Tokens() const { return static_cast<const DWORD*>(code.p->GetBufferPointer()); }
    size_t TokenCount() const { return code.p->GetBufferSize() / sizeof(DWORD); }
    std::string ErrorText() const
    {
        // Without a message buffer the text is empty, so it can be streamed into an assertion
        // whatever the outcome.
        return errors.p != nullptr ? static_cast<const char*>(errors.p->GetBufferPointer()) : "";
    }
};

// Looks a constant up by name or by member path, such as "Lamps[0].colour". A failed lookup is
// recorded as a test failure but does not end the test, and the description then starts out
// zeroed.
D3DXCONSTANT_DESC Describe(ID3DXConstantTable* table, const char* name)
{
    D3DXCONSTANT_DESC desc{};
    UINT count = 0;
    EXPECT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, name), &desc, &count), S_OK) << name;
    EXPECT_EQ(count, 1u);
    return desc;
}

TEST(HlslCompiler, PixelShaderWithTwoTexturesNamesConstantsAndSamplers)
{
    Compiled shader(kTwoTextures, "ps_2_0");
    ASSERT_EQ(shader.hr, S_OK) << shader.ErrorText();
    EXPECT_EQ(shader.errors.p, nullptr);

    D3DXCONSTANTTABLE_DESC tableDesc{};
    ASSERT_EQ(shader.table->GetDesc(&tableDesc), S_OK);
    // Two samplers and three numeric constants share one table.
    EXPECT_EQ(tableDesc.Constants, 5u);
    EXPECT_EQ(tableDesc.Version, 0xFFFF0200u);

    const D3DXCONSTANT_DESC diffuse = Describe(shader.table.p, "Diffuse");
    EXPECT_STREQ(diffuse.Name, "Diffuse");
    EXPECT_EQ(diffuse.RegisterSet, D3DXRS_SAMPLER);
    EXPECT_EQ(diffuse.RegisterIndex, 0u);
    EXPECT_EQ(shader.table->GetSamplerIndex("Bump"), 1u);
    // Tint is in the table but is no sampler, so the answer is the largest UINT rather than its
    // register.
    EXPECT_EQ(shader.table->GetSamplerIndex("Tint"), static_cast<UINT>(-1));

    const D3DXCONSTANT_DESC tint = Describe(shader.table.p, "Tint");
    EXPECT_EQ(tint.RegisterSet, D3DXRS_FLOAT4);
    EXPECT_EQ(tint.RegisterIndex, 2u);
    EXPECT_EQ(tint.RegisterCount, 1u);
    EXPECT_EQ(tint.Class, D3DXPC_VECTOR);
    EXPECT_EQ(tint.Columns, 4u);

    // c0..c1 are too few for a 4x4 matrix beside the given c2: it goes to c3..c6, the
    // scalar then fills c0.
    const D3DXCONSTANT_DESC transform = Describe(shader.table.p, "Transform");
    EXPECT_EQ(transform.RegisterIndex, 3u);
    // Without a row_major modifier a matrix is stored by columns, here four columns of one
    // register each.
    EXPECT_EQ(transform.RegisterCount, 4u);
    EXPECT_EQ(transform.Class, D3DXPC_MATRIX_COLUMNS);
    const D3DXCONSTANT_DESC strength = Describe(shader.table.p, "Strength");
    EXPECT_EQ(strength.RegisterIndex, 0u);
    EXPECT_EQ(strength.Class, D3DXPC_SCALAR);

    EXPECT_EQ(shader.table->GetConstantByName(nullptr, "Missing"), nullptr);
}

TEST(HlslCompiler, CodeCarriesVersionTableAndSpirv)
{
    Compiled shader(kTwoTextures, "ps_2_0");
    ASSERT_EQ(shader.hr, S_OK) << shader.ErrorText();
    const DWORD* tokens = shader.Tokens();
    const size_t count = shader.TokenCount();
    ASSERT_GT(count, 2u);
    // The version token comes first and the end token last; the constant table and the SPIR-V have
    // to be found between them.
    EXPECT_EQ(tokens[0], 0xFFFF0200u);
    EXPECT_EQ(tokens[count - 1], 0x0000FFFFu);

    const std::vector<uint32_t> spirv = Platform::FindShaderSpirv(tokens, count);
    // The SPIR-V header alone takes five words, so more than five means that instructions follow
    // it.
    ASSERT_GT(spirv.size(), 5u);
    EXPECT_EQ(spirv[0], 0x07230203u); // the SPIR-V magic number

    const auto table = Platform::FindConstantTable(tokens, count);
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->constants.size(), 5u);
    EXPECT_EQ(table->constants[1].name, "Bump");
    // Bump keeps the s1 it was given in the source.
    EXPECT_EQ(table->constants[1].registerIndex, 1u);
    EXPECT_EQ(table->target, "ps_2_0");
}

TEST(HlslCompiler, ErrorNamesLineAndColumnOfTheToken)
{
    // In the third line a space and "return " take columns 1 to 8, so `missing` starts at column
    // 9. Both numbers count from 1.
    const std::string source = "float4 main() : COLOR\n{\n return missing * 2.0;\n}\n";
    Compiled shader(source, "ps_2_0");
    EXPECT_LT(shader.hr, 0);
    EXPECT_EQ(shader.code.p, nullptr);
    const std::string text = shader.ErrorText();
    // Searching backwards from position 0 can match only at the very start, so this tests what the
    // text begins with.
    EXPECT_EQ(text.rfind("(3,9): error: ", 0), 0u) << text;
    EXPECT_NE(text.find("missing"), std::string::npos) << text;
}

TEST(HlslCompiler, EveryMessageHasTheLineColumnForm)
{
    // Two separate syntax errors; the loop below checks the form of however many messages they
    // produce.
    const std::string source = "float4 main() : COLOR\n{\n    float4 a = ;\n    return a +;\n}\n";
    Compiled shader(source, "ps_2_0");
    ASSERT_LT(shader.hr, 0);
    const std::string text = shader.ErrorText();
    ASSERT_FALSE(text.empty());
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // This has to end the test: with no line feed found, `end + 1` would wrap around to 0 and
        // the loop would start again from the beginning.
        ASSERT_NE(end, std::string::npos) << "every message ends with a line feed";
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.front(), '(') << line;
        EXPECT_NE(line.find("): error: "), std::string::npos) << line;
        start = end + 1;
    }
}

TEST(HlslCompiler, NullConstantTablePointerIsAccepted)
{
    Owned<ID3DXBuffer> code, errors;
    // Called directly because Compiled always passes a place for the table.
    const HRESULT hr = D3DXCompileShader(kTwoTextures, static_cast<UINT>(std::strlen(kTwoTextures)), nullptr,
                                         nullptr, "main", "ps_2_0", 0, &code, &errors, nullptr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_NE(code.p, nullptr);
}

// Pairs a profile name with the first token its code must have.
struct ProfileCase {
    const char* profile;
    DWORD version;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ProfileCase& c, std::ostream* os)
{
    *os << c.profile;
}

class HlslProfiles : public testing::TestWithParam<ProfileCase> {};

TEST_P(HlslProfiles, VersionTokenFollowsTheProfile)
{
    // The first letter of the profile tells the stage, and each stage gets a source with semantics
    // that fit it: a pixel shader returns a colour, a vertex shader a position.
    const bool pixel = GetParam().profile[0] == 'p';
    const std::string source = pixel ? "float4 Shade(float4 c : COLOR0) : COLOR { return c; }"
                                     : "float4 Shade(float4 p : POSITION) : POSITION { return p; }";
    // The entry is not called main, so this also shows that the given entry name is used.
    Compiled shader(source, GetParam().profile, "Shade");
    ASSERT_EQ(shader.hr, S_OK) << shader.ErrorText();
    EXPECT_EQ(shader.Tokens()[0], GetParam().version);
}

// The token is the stage in the high word (0xFFFE for vertex, 0xFFFF for pixel), then major and
// minor version in a byte each, so ps_1_4 gives 0xFFFF0104.
INSTANTIATE_TEST_SUITE_P(HlslCompiler, HlslProfiles,
                         testing::Values(ProfileCase{"vs_1_1", 0xFFFE0101}, ProfileCase{"vs_2_0", 0xFFFE0200},
                                         ProfileCase{"vs_3_0", 0xFFFE0300}, ProfileCase{"ps_1_4", 0xFFFF0104},
                                         ProfileCase{"ps_2_0", 0xFFFF0200},
                                         ProfileCase{"ps_3_0", 0xFFFF0300}));

TEST(HlslCompiler, EntryPointAndProfileAreChecked)
{
    const std::string source = "float4 Shade(float4 c : COLOR0) : COLOR { return c; }\n";
    Compiled missingEntry(source, "ps_2_0", "main");
    EXPECT_LT(missingEntry.hr, 0);
    // A missing entry has no token to point at, so the message takes the position (1,1). The whole
    // text is compared, including its line feed.
    EXPECT_EQ(missingEntry.ErrorText(), "(1,1): error: entry point 'main' not found\n");
    EXPECT_EQ(Compiled(source, "ps_2_0", "Shade").hr, S_OK);

    Compiled unknownProfile(source, "xs_9_9", "Shade");
    EXPECT_LT(unknownProfile.hr, 0);
    EXPECT_EQ(unknownProfile.ErrorText(), "(1,1): error: unknown profile 'xs_9_9'\n");
}

TEST(HlslCompiler, EffectLoaderDeclarationsGetTheirRegisters)
{
    // The fixed constants take c0..c3, c4..c11 and c33..c122. Extra has no register given, so it
    // goes to the first free one, c12.
    const std::string source = R"(float4x4 ViewProjectionMatrix : register(c0);
float4 LightPosition[8] : register(c4);
float4x3 BoneMatrices[30] : register(c33);
float4 Extra;

float4 main(float4 p : POSITION, int4 bones : BLENDINDICES) : POSITION
{
    float3 skinned = mul(p, BoneMatrices[bones.x]);
    return mul(float4(skinned, 1), ViewProjectionMatrix) + LightPosition[2] + Extra;
}
)";
    Compiled shader(source, "vs_3_0");
    ASSERT_EQ(shader.hr, S_OK) << shader.ErrorText();
    const D3DXCONSTANT_DESC bones = Describe(shader.table.p, "BoneMatrices");
    EXPECT_EQ(bones.RegisterIndex, 33u);
    // Thirty matrices of three columns each, one register per column: 90. The four rows fill the
    // components of each register.
    EXPECT_EQ(bones.RegisterCount, 90u);
    EXPECT_EQ(bones.Rows, 4u);
    EXPECT_EQ(bones.Columns, 3u);
    EXPECT_EQ(bones.Elements, 30u);
    EXPECT_EQ(Describe(shader.table.p, "LightPosition").RegisterCount, 8u);
    EXPECT_EQ(Describe(shader.table.p, "Extra").RegisterIndex, 12u);

    const D3DXHANDLE second = shader.table->GetConstantElement("BoneMatrices", 1);
    ASSERT_NE(second, nullptr);
    D3DXCONSTANT_DESC element{};
    ASSERT_EQ(shader.table->GetConstantDesc(second, &element, nullptr), S_OK);
    // Element 1 starts one matrix after the first: 33 + 3.
    EXPECT_EQ(element.RegisterIndex, 36u);
    EXPECT_EQ(element.RegisterCount, 3u);
}

TEST(HlslCompiler, MacrosReachTheSource)
{
    const std::string source = "float4 main(float4 c : COLOR0) : COLOR { return c * SCALE; }\n";
    // The list has no count; the pair of null pointers ends it.
    const D3DXMACRO macros[] = {{"SCALE", "2.0"}, {nullptr, nullptr}};
    EXPECT_EQ(Compiled(source, "ps_2_0", "main", macros).hr, S_OK);
    // Without the macro SCALE is an unknown name, which shows that the success above came from the
    // definition.
    EXPECT_LT(Compiled(source, "ps_2_0", "main").hr, 0);

    // Macro definitions do not move the lines of the messages.
    const std::string faulty = "float4 main() : COLOR\n{\n return missing * SCALE;\n}\n";
    EXPECT_EQ(Compiled(faulty, "ps_2_0", "main", macros).ErrorText().rfind("(3,9): error: ", 0), 0u);
}

TEST(HlslCompiler, TooManyConstantsForTheProfileFail)
{
    const std::string source = "float4 Many[40];\nfloat4 main() : COLOR { return Many[39]; }\n";
    Compiled shader(source, "ps_2_0");
    EXPECT_LT(shader.hr, 0);
    EXPECT_EQ(shader.ErrorText().rfind("(1,", 0), 0u) << shader.ErrorText();
}

} // namespace

namespace {

// A file that cannot be opened gives an empty string rather than an error, so callers assert that
// the text is not empty. Binary mode keeps the line ends as they are in the file, whatever the
// platform.
std::string ReadShaderFixture(const char* name)
{
    std::ifstream file(TestSupport::DataFolder() / "shaders" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Lists the top-level constants in table order, samplers included. A structure appears once under
// its own name, without its members.
std::vector<std::string> ConstantNames(ID3DXConstantTable* table)
{
    D3DXCONSTANTTABLE_DESC desc{};
    table->GetDesc(&desc);
    std::vector<std::string> names;
    for (UINT i = 0; i < desc.Constants; ++i) {
        D3DXCONSTANT_DESC constant{};
        UINT count = 1;
        table->GetConstantDesc(table->GetConstant(nullptr, i), &constant, &count);
        // The name is copied into a string, so the list does not depend on the table afterwards.
        names.push_back(constant.Name);
    }
    return names;
}

TEST(HlslCompiler, EntryPointsOfAnEffectFileCompileWithTheConstantsTheyUse)
{
    const std::string effect = ReadShaderFixture("two-techniques.fx");
    ASSERT_FALSE(effect.empty());
    // Each entry point of the same file is paired with the constants its own table should list,
    // and no others.
    struct EntryCase {
        const char* entry;
        const char* profile;
        std::vector<std::string> constants;
    };
    const EntryCase cases[] = {
        {"MainVS", "vs_1_1", {"WorldViewProj"}},
        {"MainPS", "ps_2_0", {"Tint", "DiffuseSampler"}},
        {"ReflectPS", "ps_2_0", {"EnvironmentSampler"}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.entry);
        Compiled shader(effect, c.profile, c.entry);
        ASSERT_EQ(shader.hr, S_OK) << shader.ErrorText();
        std::vector<std::string> names = ConstantNames(shader.table.p);
        std::vector<std::string> expected = c.constants;
        // Both lists are sorted, as only the set of names matters here and not their order.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
    Compiled pixel(effect, "ps_2_0", "MainPS");
    ASSERT_EQ(pixel.hr, S_OK);
    EXPECT_EQ(Describe(pixel.table.p, "Tint").RegisterIndex, 0u); // the first register: nothing else took it
    EXPECT_EQ(pixel.table->GetSamplerIndex("DiffuseSampler"), 0u);
}

TEST(HlslCompiler, OnlyUsedGlobalsTakeRegisters)
{
    // The vertex entry reads none of the pixel shader's samplers; the unused array is
    // larger than ps_2_0's 32 registers.
    const std::string source =
        "float4 Huge[40];\nfloat4 Colour;\nsampler2D Texture0;\nsampler2D Texture1;\n"
        "float4 Main(float2 uv : TEXCOORD0) : COLOR { return tex2D(Texture1, uv) * Colour; }\n"
        "float4 Vertex(float4 p : POSITION) : POSITION { return p; }\n";
    Compiled pixel(source, "ps_2_0", "Main");
    ASSERT_EQ(pixel.hr, S_OK) << pixel.ErrorText();
    // The parentheses around the vector keep the preprocessor from taking the comma between the
    // names as a separator of macro arguments.
    EXPECT_EQ(ConstantNames(pixel.table.p), (std::vector<std::string>{"Colour", "Texture1"}));
    EXPECT_EQ(Describe(pixel.table.p, "Colour").RegisterIndex, 0u);
    // Texture1 is declared second, but Texture0 is not used by this entry, so s0 is free for it.
    EXPECT_EQ(pixel.table->GetSamplerIndex("Texture1"), 0u);
    Compiled vertex(source, "vs_1_1", "Vertex");
    ASSERT_EQ(vertex.hr, S_OK) << vertex.ErrorText();
    // The vertex entry reads only its parameter, so its table exists but lists nothing.
    EXPECT_TRUE(ConstantNames(vertex.table.p).empty());
    // Used, the array still does not fit.
    Compiled tooLarge(source + "float4 All(float i : TEXCOORD0) : COLOR { return Huge[i]; }\n", "ps_2_0",
                      "All");
    EXPECT_LT(tooLarge.hr, 0);
    EXPECT_NE(tooLarge.ErrorText().find("(1,"), std::string::npos) << tooLarge.ErrorText();
}

TEST(HlslCompiler, DirectX9FormsThatLaterModelsReadOtherwiseCompile)
{
    struct FormCase {
        const char* name;
        const char* source;
    };
    // The first case uses words that later shader models reserve (ConstantBuffer, line, sample,
    // point) as ordinary names. The flat initialisers fill elements in order: twelve scalars make
    // three float4, the last being 1, 0, 0, 1, and eight scalars make two 2x2 matrices. Only
    // compiling is checked here, not the values.
    const FormCase cases[] = {
        {"LaterKeywordsAsNames", "struct ConstantBuffer { float4 line; };\nfloat4 sample;\n"
                                 "float4 main() : COLOR { ConstantBuffer b; b.line = sample; float point = "
                                 "1; return b.line * point; }\n"},
        {"VectorToArrayCast",
         "float4 main(float3 v : TEXCOORD0) : COLOR { float a[3] = (float[3]) v; return a[1]; }\n"},
        {"ArrayToVectorCast",
         "float4 main(float2 uv : TEXCOORD0) : COLOR { float a[3] = {uv.x, uv.y, 1}; float3 v = (float3) a;"
         " return v.xyzz; }\n"},
        {"FlattenedInitialiser",
         "float4 main() : COLOR { float4 v[3] = { 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1 }; return v[2]; }\n"},
        {"FlattenedMatrixInitialiser",
         "float4 main() : COLOR { float2x2 m[2] = { 1, 0, 0, 1, 2, 0, 0, 2 }; return m[1][0].xyxy; }\n"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        Compiled shader(c.source, "ps_2_0");
        EXPECT_EQ(shader.hr, S_OK) << shader.ErrorText();
    }
    // Relies on the keyword case being first in the list. Whatever the compiler does to accept
    // such a name, the table has to show the name from the source, since programs look constants
    // up by it.
    Compiled named(cases[0].source, "ps_2_0");
    ASSERT_EQ(named.hr, S_OK);
    EXPECT_EQ(ConstantNames(named.table.p), (std::vector<std::string>{"sample"}));
}

TEST(HlslCompiler, TextNestedDeeperThanAnyShaderIsRefusedWithoutRecursion)
{
    // A parser that calls itself for each level could run out of stack at 100000 levels. The three
    // texts reach that depth in different ways: paired brackets, a chain of unary minus signs, and
    // brackets in a preprocessor condition.
    const std::string brackets = "float4 main() : COLOR\n{\n    return " + std::string(100000, '(') + "1" +
                                 std::string(100000, ')') + ";\n}\n";
    const std::string negations = "float4 main() : COLOR { return " + std::string(100000, '-') + "1; }\n";
    // These brackets are never closed, yet the expected message is still the one about depth, so
    // the depth has to be noticed before the missing brackets are.
    const std::string condition =
        "#if " + std::string(100000, '(') + "1\n#endif\nfloat4 main() : COLOR { return 1; }\n";
    // Goes through pointers so that the long texts are not copied into the list.
    for (const std::string* source : {&brackets, &negations, &condition}) {
        Compiled shader(*source, "ps_2_0");
        EXPECT_LT(shader.hr, 0);
        EXPECT_NE(shader.ErrorText().find("error: expression nested too deeply"), std::string::npos)
            << shader.ErrorText().substr(0, 200);
    }
    // Ordinary nesting must still compile, so the limit cannot be so low that it refuses four
    // brackets.
    EXPECT_EQ(Compiled("float4 main() : COLOR { return ((((1)))); }\n", "ps_2_0").hr, S_OK);
    // Brackets that do not pair (glslang crashes on this one) are refused too.
    Compiled crossed("double e() { const float p[}\nfloat4 main() : COLOR { return 1; }\n", "ps_2_0");
    EXPECT_LT(crossed.hr, 0);
    // Column 28 is the closing brace, right after the '[' in column 27: the message points at the
    // bracket that does not fit, not at the one left open.
    EXPECT_EQ(crossed.ErrorText().rfind("(1,28): error: '}' does not close '['", 0), 0u)
        << crossed.ErrorText();
}

TEST(HlslCompiler, GlobalsDeclaredAgainWithAnotherTypeAreRefused)
{
    // Each of these crashes glslang itself.
    const char* const crashing[] = {"float2 a;float a;\n", "struct a { float x; }; float a;\n",
                                    "float a[2]; float a;\n", "float a; float a[2];\n",
                                    "sampler a;\nfloat a;\n"};
    for (const char* globals : crashing) {
        SCOPED_TRACE(globals);
        Compiled shader(std::string(globals) + "float4 main() : COLOR { return 1; }\n", "ps_2_0");
        EXPECT_LT(shader.hr, 0);
        EXPECT_NE(shader.ErrorText().find("error: 'a' is declared again with another type"),
                  std::string::npos)
            << shader.ErrorText();
    }
    // Declaring a name again with the same type is allowed, so the check has to compare types and
    // not just names.
    Compiled same("float2 a; float2 a;\nfloat4 main() : COLOR { return a.xyxy; }\n", "ps_2_0");
    EXPECT_EQ(same.hr, S_OK) << same.ErrorText();
}

TEST(HlslCompiler, EntryPointParametersWithoutANameAreRefused)
{
    // Each of these entry points crashes glslang itself.
    const char* const unnamed[] = {"float4 main(float3 : TEXCOORD0) : COLOR { return 1; }\n",
                                   "float4 main(float2 uv : TEXCOORD0, in float4) : COLOR { return 1; }\n",
                                   "float4 main(float4[2] : TEXCOORD0) : COLOR { return 1; }\n"};
    for (const char* source : unnamed) {
        SCOPED_TRACE(source);
        Compiled shader(source, "ps_3_0");
        EXPECT_LT(shader.hr, 0);
        EXPECT_NE(shader.ErrorText().find("error: a parameter of 'main' has no name"), std::string::npos)
            << shader.ErrorText();
    }
    // Named ones, void, and an unnamed parameter of another function are taken.
    const char* const named[] = {
        "float4 main(void) : COLOR { return 1; }\n",
        "float4 main(float4 t[2] : TEXCOORD0, uniform float4 k, vector<float, 4> v : COLOR0) : COLOR "
        "{ return t[1] * k * v; }\n",
        "float4 f(float4) { return 1; }\nfloat4 main() : COLOR { return f(0); }\n"};
    for (const char* source : named) {
        SCOPED_TRACE(source);
        Compiled shader(source, "ps_3_0");
        // Only the absence of this message is checked, not the result of the compile.
        EXPECT_EQ(shader.ErrorText().find("has no name"), std::string::npos) << shader.ErrorText();
    }
}

TEST(HlslCompiler, EffectFileErrorsKeepTheFileLines)
{
    const std::string source =
        "texture t;\nsampler s = sampler_state\n{\n    Texture = <t>;\n};\n"
        "float4 main(float2 uv : TEXCOORD0) : COLOR\n{\n    return tex2D(s, uv) * missing;\n}\n";
    Compiled shader(source, "ps_2_0");
    ASSERT_LT(shader.hr, 0);
    EXPECT_EQ(shader.ErrorText().rfind("(8,", 0), 0u) << shader.ErrorText();
    // With no include handler the #include itself is the error, reported on its own line.
    Compiled include("#include \"other.fxh\"\nfloat4 main() : COLOR { return 1; }\n", "ps_2_0");
    EXPECT_LT(include.hr, 0);
    EXPECT_EQ(include.ErrorText().rfind("(1,", 0), 0u) << include.ErrorText();
}

} // namespace

namespace {

// How many OpDecorate instructions of the SPIR-V give `decoration` (a decoration's number).
int DecorationCount(const std::vector<uint32_t>& spirv, uint32_t decoration)
{
    // A SPIR-V module starts with five header words. Each instruction's first word holds its
    // length in words in the high half and its opcode in the low half.
    constexpr uint32_t kHeaderWords = 5, kOpDecorate = 71;
    int count = 0;
    for (size_t at = kHeaderWords; at < spirv.size();) {
        const uint32_t words = spirv[at] >> 16;
        // The operands are the target id and then the decoration, so the number looked for is two
        // words after the start. The bounds test keeps a cut-off last instruction from being read
        // past the end.
        if ((spirv[at] & 0xFFFF) == kOpDecorate && words >= 3 && at + 2 < spirv.size() &&
            spirv[at + 2] == decoration)
            ++count;
        // A length of 0 would leave `at` in place for ever, so each step moves on by at least one
        // word.
        at += std::max<uint32_t>(1, words);
    }
    return count;
}

TEST(HlslCompiler, InterpolationModifiersDecorateTheInputsTheyStandBefore)
{
    // These are the numbers that the SPIR-V specification gives to the decorations.
    constexpr uint32_t kNoPerspective = 13, kFlat = 14, kCentroid = 16, kSample = 17;
    const std::string source = ReadShaderFixture("interpolation-modifiers.fx");
    ASSERT_FALSE(source.empty());
    struct ModifierCase {
        const char* entry;
        // A count of 0 checks that a modifier does not bring in a decoration that was not asked
        // for.
        std::vector<std::pair<uint32_t, int>> decorations; // decoration, how many inputs have it
    };
    const ModifierCase cases[] = {
        {"CentroidParameter", {{kCentroid, 1}, {kNoPerspective, 0}}},
        {"CentroidMembers", {{kCentroid, 2}, {kFlat, 0}}},
        {"OtherModifiers", {{kNoPerspective, 1}, {kFlat, 1}, {kSample, 1}, {kCentroid, 0}}},
    };
    for (const ModifierCase& c : cases) {
        SCOPED_TRACE(c.entry);
        Compiled shader(source, "ps_3_0", c.entry);
        ASSERT_EQ(shader.hr, S_OK) << shader.ErrorText();
        const std::vector<uint32_t> spirv = Platform::FindShaderSpirv(shader.Tokens(), shader.TokenCount());
        for (const auto& [decoration, count] : c.decorations)
            EXPECT_EQ(DecorationCount(spirv, decoration), count) << "decoration " << decoration;
    }
    // Where they are not modifiers they stay names: a constant and a local.
    Compiled names(source, "ps_3_0", "OtherModifiers");
    ASSERT_EQ(names.hr, S_OK);
    // The table must list the constant under the plain name `sample`, although the same word is a
    // modifier elsewhere in the file.
    EXPECT_EQ(ConstantNames(names.table.p), (std::vector<std::string>{"sample"}));
}

} // namespace

namespace {

// Register ranges (first, count) of every numeric constant a table places, structures
// by their members, arrays of structures element by element.
void LeafRegisters(const Platform::ShaderConstant& c, std::set<std::pair<UINT, UINT>>& out)
{
    // A constant without members is a leaf. Samplers are left out because their register numbers
    // belong to another set and would mix with the float ranges.
    if (c.members.empty()) {
        if (c.registerSet == D3DXRS_FLOAT4)
            out.insert({c.registerIndex, c.registerCount});
        return;
    }
    const UINT perElement = Platform::RegistersPerElement(c);
    // The members hold the registers of element 0, so each further element moves them on by the
    // registers of one element. In the fixture Lamps takes 6 per element, so a transform at c9 in
    // Lamps[0] is at c15 in Lamps[1].
    for (UINT e = 0; e < c.elements; ++e)
        for (Platform::ShaderConstant member : c.members) {
            // The loop variable is a copy, so moving it changes neither the table nor the start
            // for the next element.
            member.registerIndex += e * perElement;
            LeafRegisters(member, out);
        }
}

TEST(HlslCompiler, StructureConstantsAreListedWithTheirMembersRegisters)
{
    const std::string source = ReadShaderFixture("struct-constants.fx");
    ASSERT_FALSE(source.empty());
    Compiled shader(source, "ps_3_0");
    ASSERT_EQ(shader.hr, S_OK) << shader.ErrorText();
    ID3DXConstantTable* table = shader.table.p;
    EXPECT_EQ(ConstantNames(table), (std::vector<std::string>{"Ambient", "Sun", "Lamps", "Settings"}));

    // Sun starts at c1, after Ambient, and its members follow one another without gaps: direction
    // in c1, colour in c2, transform in c3..c6.
    const D3DXCONSTANT_DESC sun = Describe(table, "Sun");
    EXPECT_EQ(sun.Class, D3DXPC_STRUCT);
    EXPECT_EQ(sun.Type, D3DXPT_VOID);
    EXPECT_EQ(sun.RegisterIndex, 1u);
    EXPECT_EQ(sun.RegisterCount, 6u); // direction, colour, four columns of transform
    EXPECT_EQ(sun.StructMembers, 3u);
    // For a structure the columns count the components of all its members: 3, 4 and 16 make 23.
    EXPECT_EQ(sun.Columns, 3u + 4u + 16u);
    struct MemberCase {
        // The path is what the lookup is given, while the description holds only the member's own
        // name.
        const char* path;
        const char* name;
        UINT registerIndex, registerCount;
    };
    // Lamps[0] starts at c7 and Lamps[1] at c13, six registers later; Settings follows at c19 with
    // one register for each member.
    const MemberCase members[] = {
        {"Sun.direction", "direction", 1, 1}, {"Sun.transform", "transform", 3, 4},
        {"Lamps[0].colour", "colour", 8, 1},  {"Lamps[1].transform", "transform", 15, 4},
        {"Settings.scale", "scale", 19, 1},   {"Settings.bias", "bias", 20, 1},
        {"Settings.gain", "gain", 21, 1},
    };
    for (const MemberCase& m : members) {
        SCOPED_TRACE(m.path);
        const D3DXCONSTANT_DESC desc = Describe(table, m.path);
        EXPECT_STREQ(desc.Name, m.name);
        EXPECT_EQ(desc.RegisterIndex, m.registerIndex);
        EXPECT_EQ(desc.RegisterCount, m.registerCount);
    }
    // The same members through their structure's handle.
    const D3DXHANDLE lamp = table->GetConstantElement(table->GetConstantByName(nullptr, "Lamps"), 1);
    // Colour is the second member, so it has index 1, and all three ways to reach it must give the
    // same handle. Index 3 is past the three members.
    EXPECT_EQ(table->GetConstant(lamp, 1), table->GetConstantByName(nullptr, "Lamps[1].colour"));
    EXPECT_EQ(table->GetConstantByName(lamp, "colour"), table->GetConstant(lamp, 1));
    EXPECT_EQ(table->GetConstant(lamp, 3), nullptr);

    // The registers the compiled shader reads are those the table gives, no more.
    const auto written = Platform::FindConstantTable(shader.Tokens(), shader.TokenCount());
    ASSERT_TRUE(written.has_value());
    std::set<std::pair<UINT, UINT>> listed;
    for (const Platform::ShaderConstant& c : written->constants)
        LeafRegisters(c, listed);
    // Translates the shader's SPIR-V with the same table. Its copies tell which registers go to
    // which byte offset of the constant block, so they show what the shader really reads.
    const Platform::HlslTranslation translation = Platform::TranslateHlsl(
        Platform::FindShaderSpirv(shader.Tokens(), shader.TokenCount()), *written, true, {});
    ASSERT_TRUE(translation.translation.ok) << translation.translation.error;
    std::set<std::pair<UINT, UINT>> read;
    std::set<uint32_t> offsets;
    for (const Platform::HlslConstantCopy& copy : translation.copies) {
        read.insert({copy.registerIndex, copy.registerCount});
        // Inserting into the set fails when the offset is already there, which means that two
        // copies would overwrite each other.
        EXPECT_TRUE(offsets.insert(copy.offset).second) << "two copies into byte " << copy.offset;
        EXPECT_LT(copy.offset, translation.blockSize);
    }
    // Comparing whole sets finds both a register range that is never copied and one that the table
    // does not list.
    EXPECT_EQ(read, listed);
    // One range for Ambient, three for Sun, three for each of the two Lamps and three for
    // Settings. The fixed number keeps two empty sets from passing as equal.
    EXPECT_EQ(listed.size(), 13u);
}

} // namespace

namespace {

TEST(HlslCompiler, ConstructorsAsAssignmentTargetsAssignTheComponentsInOrder)
{
    const std::string source = ReadShaderFixture("constructor-target.fx");
    ASSERT_FALSE(source.empty());
    Compiled shader(source, "ps_3_0");
    ASSERT_EQ(shader.hr, S_OK) << shader.ErrorText();
    EXPECT_EQ(ConstantNames(shader.table.p), (std::vector<std::string>{"TextureSize"}));

    // Each target becomes a call of the overload whose out parameters fit its arguments.
    const Platform::Hlsl::LegacyRewrite rewrite = Platform::Hlsl::RewriteLegacySyntax(source);
    // The name carries the size of the assigned value and the number of targets, four components
    // into two. Both calls in the fixture therefore have the same name, and the types of the
    // targets choose the overload: two float2 here, a float and a float3 in the next one.
    EXPECT_NE(rewrite.text.find("glimm_split_float_4_2(dxSize, dx, ddx(float4(uv * TextureSize, uv)));"),
              std::string::npos)
        << rewrite.text;
    EXPECT_NE(rewrite.text.find("glimm_split_float_4_2(first, rest, float4(1, 2, 3, 4));"),
              std::string::npos);
    // A constructor to the left of == is a comparison and not an assignment, so it has to stay as
    // it was written.
    EXPECT_NE(rewrite.text.find("float2(first, rest.x) == float2(1, 2)"), std::string::npos);
    // The components are handed out from x onwards: the first overload splits them as xy and zw,
    // the second as x and yzw. They are kept in a preamble apart from the text, so they add no
    // lines to it.
    for (const char* overload :
         {"void glimm_split_float_4_2(out float2 a0, out float2 a1, float4 v) { a0 = v.xy; a1 = v.zw; }",
          "void glimm_split_float_4_2(out float a0, out float3 a1, float4 v) { a0 = v.x; a1 = v.yzw; }"})
        EXPECT_NE(rewrite.preamble.find(overload), std::string::npos) << overload;
    // Lines stay where they were: errors after a target keep their line.
    Compiled broken(source + "float4 Broken() : COLOR { return missing; }\n", "ps_3_0", "Broken");
    EXPECT_EQ(broken.ErrorText().rfind("(16,", 0), 0u) << broken.ErrorText();
}

} // namespace
