// Shader constants, declarations, shaders, links and selectors of effect descriptions.
#include "EffectTestSupport.h"

namespace {

using namespace EffectsTest;

// Feeds small XML effect descriptions to the loader and checks the resulting passes: constant
// registers, generated HLSL declarations, shader variants, links, vertex declarations and message
// texts. String helpers build the elements, and a test either wraps them in a one-pass effect with
// LoadKeeping or writes out the whole effect for Load. Device failures are armed through Hooks
// before loading, and StartCallLog precedes ApplyPass where the device calls matter. A bad element
// costs at most its technique, so loading succeeds throughout and the messages tell what was
// dropped. The last test checks the annotation of compiler errors by itself.
std::string Code(const char* text, const char* attributes = "")
{
    return std::string("<Code") + attributes + "><![CDATA[" + text + "]]></Code>";
}

// Puts the declaration ahead of the code, since the loader refuses vertex code that has none
// before it. The attributes are pasted straight after the element name, so they must begin with a
// space, as in " Name='Later'".
std::string VertexShader(const char* attributes = "")
{
    return std::string("<VertexShader") + attributes + ">" + kPositionDeclaration + Code(kVertexAssembler) +
           "</VertexShader>";
}

class EffectLoaderShadersTest : public EffectTest {
protected:
    // Loads with a loader that stays available for its generated sources.
    bool LoadKeeping(const std::string& passContent)
    {
        const std::string text = "<Effect><Name>E</Name><Technique><Name>T</Name><Pass>" + passContent +
                                 "</Pass></Technique></Effect>";
        const bool result = loader.Load(text.data(), text.size(), effect);
        // Copied into the fixture so that AllMessages reports on this load.
        messages = loader.GetMessages();
        return result;
    }
    // A member rather than a local of LoadKeeping, because MakeVertexShaderSource and
    // MakePixelShaderSource build their text from the constants and samplers this loader met in
    // its last load.
    EffectLoader loader;
};

// No entry has a Register attribute, so each position follows from the sizes before it. The order
// matters: moving or resizing an entry shifts all later vertex registers and the expected source.
// The single pixel constant comes last to show that it does not carry on the vertex count.
const char* const kSkinConstants = R"(
<VertexShaderConstant Type="Matrix" Value="Variable:ViewProjectionMatrix"/>
<VertexShaderConstant Type="Float4Array" ArraySize="8" Value="Variable:LightPosition"/>
<VertexShaderConstant Type="Float4Array" ArraySize="8" Value="Variable:LightMaterialDiffuse"/>
<VertexShaderConstant Type="Float4Array" ArraySize="8" Value="Variable:LightRangeValues"/>
<VertexShaderConstant Type="Float4" Value="Variable:LightMaterialAmbient"/>
<VertexShaderConstant Type="Float4" Value="Variable:DiffuseLevel"/>
<VertexShaderConstant Type="Float4" Value="Variable:FogLinearParameters"/>
<VertexShaderConstant Type="Float4" Value="Variable:EyePosition"/>
<VertexShaderConstant Type="Float4" Value="Variable:UseSecondTexCoords"/>
<VertexShaderConstant Type="MatrixArray4x3" ArraySize="30" Value="Variable:BoneMatrices"/>
<PixelShaderConstant Type="Float4" Value="Variable:Tint"/>
)";

TEST_F(EffectLoaderShadersTest, ConstantsWithoutRegisterTakeConsecutiveRegistersPerKind)
{
    ASSERT_TRUE(LoadKeeping(kSkinConstants));
    EXPECT_TRUE(messages.empty()) << AllMessages();
    const auto& constants = FirstPass().GetVertexShaderConstants();
    // A matrix takes 4 registers, a vector 1 and an array one per vector: 0 + 4 = 4, then three
    // arrays of 8 give 12, 20 and 28, and five single vectors lead up to 33 for the bones.
    const DWORD registers[] = {0, 4, 12, 20, 28, 29, 30, 31, 32, 33};
    ASSERT_EQ(constants.size(), std::size(registers));
    for (size_t i = 0; i < constants.size(); ++i)
        EXPECT_EQ(constants[i].firstRegister, registers[i]) << i;
    EXPECT_EQ(FirstPass().GetPixelShaderConstants()[0].firstRegister, 0u) << "pixel registers count apart";

    const ShaderConstantDeclaration expectedBones{33, "MatrixArray4x3", "BoneMatrices", 90};
    EXPECT_EQ(constants.back().type, SCTMatrixArray4x3);
    // ArraySize counts matrices in the description but registers here: 30 matrices of three rows
    // make 90. The variable is therefore an array of 90 vectors, which is how a caller has to fill
    // it, while the generated HLSL still declares 30 float4x3.
    EXPECT_EQ(constants.back().arraySize, 90u);
    const EffectVariablePtr bones = effect.GetTechnique(0).GetVariable("BoneMatrices");
    EXPECT_EQ(bones->GetCapacity(), 90u);
    EXPECT_EQ(bones->GetType(), TVVectorArray);

    const std::string source = loader.MakeVertexShaderSource("BODY");
    EXPECT_EQ(source, "float4x4 ViewProjectionMatrix : register(c0);\n"
                      "float4 LightPosition[8] : register(c4);\n"
                      "float4 LightMaterialDiffuse[8] : register(c12);\n"
                      "float4 LightRangeValues[8] : register(c20);\n"
                      "float4 LightMaterialAmbient : register(c28);\n"
                      "float4 DiffuseLevel : register(c29);\n"
                      "float4 FogLinearParameters : register(c30);\n"
                      "float4 EyePosition : register(c31);\n"
                      "float4 UseSecondTexCoords : register(c32);\n"
                      "float4x3 BoneMatrices[30] : register(c33);\n"
                      "BODY");
    // The leading newline ends the sampler block, which is empty because the pass has no stages; a
    // second one separates the constants from the body.
    EXPECT_EQ(loader.MakePixelShaderSource("BODY"), "\nfloat4 Tint : register(c0);\n\nBODY");
}

TEST_F(EffectLoaderShadersTest, RegisterAttributeMovesTheCounterAndLiteralsAreNotDeclared)
{
    // The matrix at 0 pushes After to 4. Register 10 then moves the counter, and counting resumes
    // from there: One at 11 and Pair at 12. The literal occupies c10 but has no name to declare,
    // so it is missing from the generated source.
    ASSERT_TRUE(LoadKeeping("<PixelShaderConstant Type='Matrix' Register='0' Value='Variable:M'/>"
                            "<PixelShaderConstant Type='Float4' Value='Variable:After'/>"
                            "<PixelShaderConstant Type='Float4' Register='10' Value='(0, 0, 1, 0)'/>"
                            "<PixelShaderConstant Type='Float4Array' ArraySize='1' Value='Variable:One'/>"
                            "<PixelShaderConstant Type='MatrixArray' ArraySize='2' Value='Variable:Pair'/>"));
    const auto& constants = FirstPass().GetPixelShaderConstants();
    ASSERT_EQ(constants.size(), 5u);
    EXPECT_EQ(constants[1].firstRegister, 4u);
    EXPECT_EQ(constants[2].firstRegister, 10u);
    EXPECT_EQ(constants[2].arraySize, 0u);
    EXPECT_EQ(constants[2].variable->GetName(), "") << "the local copy keeps the literal's empty names";
    EXPECT_EQ(constants[2].variable->GetVector()->z, 1.0f);
    EXPECT_EQ(constants[3].firstRegister, 11u);
    EXPECT_EQ(constants[4].firstRegister, 12u);
    // Full matrices stay a matrix array, unlike MatrixArray4x3, which becomes an array of vectors.
    EXPECT_EQ(constants[4].variable->GetType(), TVMatrixArray);
    // An array of one is declared as a plain float4, without brackets.
    EXPECT_EQ(loader.MakePixelShaderSource(""),
              "\nfloat4x4 M : register(c0);\nfloat4 After : register(c4);\n"
              "float4 One : register(c11);\nfloat4x4 Pair[2] : register(c12);\n\n");
}

TEST_F(EffectLoaderShadersTest, RefusedConstantsSayWhy)
{
    // A refused constant can still move the counter. The unreadable register counts as -1, and the
    // four registers of B bring the counter to -1 + 4 = 3, where C lands. On the pixel side the
    // two-component literal has already used register 0 when its value is refused, so D gets 1.
    ASSERT_TRUE(LoadKeeping("<VertexShaderConstant Type='Float3' Value='Variable:A'/>"
                            "<VertexShaderConstant Type='Matrix' Register='r' Value='Variable:B'/>"
                            "<VertexShaderConstant Type='Float4' Value='Variable:C'/>"
                            "<PixelShaderConstant Type='Float4' Value='(1, 2)'/>"
                            "<PixelShaderConstant Type='Float4' Value='Variable:D'/>"
                            "<PixelShaderConstant Value='Variable:E'/>"));
    EXPECT_EQ(
        AllMessages(),
        "Error in VertexShaderConstant->Type: Find Float3; Expected \"Matrix\", \"Float4\", \"MatrixArray\", "
        "\"MatrixArray4x3\" or \"Float4Array\"\n|"
        "Error in VertexShaderConstant->Register: Find r; Expected Integer\n|"
        "Error in PixelShaderConstant->Value: Find (1, 2); Expected variable or vector\n|"
        "Error: Missing attribute 'Type' in PixelShaderConstant\n|");
    ASSERT_EQ(FirstPass().GetVertexShaderConstants().size(), 1u);
    EXPECT_EQ(FirstPass().GetVertexShaderConstants()[0].firstRegister, 3u)
        << "after -1 the counter is the span - 1";
    ASSERT_EQ(FirstPass().GetPixelShaderConstants().size(), 1u);
    EXPECT_EQ(FirstPass().GetPixelShaderConstants()[0].firstRegister, 1u);
}

TEST_F(EffectLoaderShadersTest, TuningNamesComeFromParamsAndComponentAttributes)
{
    // Params names all four components at once, and ParamW then replaces the name of the last one
    // only.
    ASSERT_TRUE(
        LoadKeeping("<PixelShaderConstant Type='Float4' Value='Variable:V' Params='All' ParamW='Alpha'/>"));
    const VariableSlot& slot = effect.GetTechnique(0).GetVariables().at("V");
    EXPECT_EQ(slot.tuningNames[0], "All");
    EXPECT_EQ(slot.tuningNames[2], "All");
    EXPECT_EQ(slot.tuningNames[3], "Alpha");
}

TEST_F(EffectLoaderShadersTest, HlslPixelShaderSeesTheSamplersOfItsPass)
{
    // The body uses Diffuse, Bump and Tint without declaring them, so it compiles only if the
    // loader puts the generated declarations in front of it.
    const char* shader = "float4 main(float2 uv : TEXCOORD0) : COLOR\n"
                         "{\n    return tex2D(Diffuse, uv) * tex2D(Bump, uv) * Tint;\n}\n";
    ASSERT_TRUE(LoadKeeping(std::string("<Stage><Texture Value='Variable:Diffuse'/></Stage>"
                                        "<Stage><Texture Value='Variable:Bump'/></Stage>"
                                        "<PixelShaderConstant Type='Float4' Value='Variable:Tint'/>"
                                        "<PixelShader>") +
                            Code(shader, " Type='HLSL'") + "</PixelShader>"));
    EXPECT_TRUE(messages.empty()) << AllMessages();
    EXPECT_EQ(FirstPass().GetPixelShaders().size(), 1u);
    // Samplers are numbered by stage, in the order of the Stage elements. The 73 characters are 32
    // and 29 for the two sampler lines, 1 for the blank line and 11 for "float4 Tint".
    EXPECT_EQ(loader.MakePixelShaderSource("").substr(0, 73),
              "sampler Diffuse : register(s0);\nsampler Bump : register(s1);\n\nfloat4 Tint");
}

TEST_F(EffectLoaderShadersTest, CodeThatDoesNotCompileLosesOnlyItsVariant)
{
    // Each Code in a shader element is a variant of its own, so the second still compiles after
    // the first fails.
    ASSERT_TRUE(LoadKeeping(std::string("<PixelShader>") + Code("ps.1.1\n\nbogus r0\n") +
                            Code(kPixelAssembler) + "</PixelShader>"));
    ASSERT_EQ(effect.GetTechniqueCount(), 1);
    EXPECT_EQ(FirstPass().GetPixelShaders().size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in pixel shader: \n(3,", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("\nbogus r0\n"), std::string::npos) << messages[0];
}

TEST_F(EffectLoaderShadersTest, CompileFailureWithoutAPositionReportsTheCompilersOwnText)
{
    // There is no ps_9_9 profile, so the complaint concerns no place in the code. Annotation keeps
    // only lines with a position and would leave nothing, hence the check that the message is
    // longer than its bare heading.
    const char* shader = "float4 main() : COLOR { return 1; }\n";
    ASSERT_TRUE(LoadKeeping(std::string("<PixelShader>") + Code(shader, " Type='hlsl' Profile='ps_9_9'") +
                            "</PixelShader>"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in pixel shader: \n", 0), 0u);
    EXPECT_GT(messages[0].size(), std::string("Error in pixel shader: \n\n").size()) << messages[0];
    EXPECT_TRUE(FirstPass().GetPixelShaders().empty());
}

TEST_F(EffectLoaderShadersTest, ShaderRefusedByTheDeviceDropsOnlyItsTechnique)
{
    const std::string text = std::string("<Effect><Name>E</Name>") +
                             "<Technique><Name>Refused</Name><Pass><PixelShader>" + Code(kPixelAssembler) +
                             "</PixelShader></Pass></Technique>"
                             "<Technique><Name>Kept</Name><Pass><PixelShader>" +
                             Code(kPixelAssembler) + "</PixelShader></Pass></Technique></Effect>";
    // The failure applies to one call only, so it hits the first technique and the second, with
    // the same code, is created normally.
    Hooks().FailNext(D3D9Call::CreatePixelShader, E_FAIL);
    ASSERT_TRUE(Load(text));
    ASSERT_EQ(effect.GetTechniqueCount(), 1);
    EXPECT_EQ(effect.GetTechnique(0).GetName(), "Kept");
    EXPECT_EQ(AllMessages(), "Effect E: Failed to create pixel shader: E_FAIL\n|");
    // The choice has to fall on a technique that survived loading.
    EXPECT_EQ(effect.ChooseTechnique().GetName(), "Kept");

    Hooks().FailNext(D3D9Call::CreateVertexDeclaration, D3DERR_INVALIDCALL);
    ASSERT_TRUE(LoadKeeping(VertexShader()));
    EXPECT_EQ(AllMessages(), "Effect E: Failed to create vertex declaration: D3DERR_INVALIDCALL\n|");
    Hooks().FailNext(D3D9Call::CreateVertexShader, E_FAIL);
    // Starts from an empty effect, so that the count of zero below speaks for this load alone.
    effect = Effect();
    ASSERT_TRUE(
        Load("<Effect><Name>V</Name><Technique><Pass>" + VertexShader() + "</Pass></Technique></Effect>"));
    EXPECT_EQ(effect.GetTechniqueCount(), 0);
    EXPECT_EQ(AllMessages(), "Effect V: Failed to create vertex shader: E_FAIL\n|");
}

TEST_F(EffectLoaderShadersTest, LinksReuseANamedShaderEvenAfterItsTechniqueWasDropped)
{
    // The refused pixel shader drops the technique that created the named vertex shader.
    const std::string text =
        "<Effect><Name>E</Name><Technique><Name>Dropped</Name><Pass>" + VertexShader(" Name='Skin_vs'") +
        "<PixelShader>" + Code(kPixelAssembler) +
        "</PixelShader></Pass></Technique>"
        "<Technique><Name>Linked</Name><Pass><PixelShader Name='Plain'>" +
        Code(kPixelAssembler) +
        "</PixelShader></Pass><Pass><VertexShader Link='Skin_vs'/><PixelShader Link='Plain'/>"
        "<VertexShader Link='Later'/></Pass></Technique>"
        "<Technique><Name>Last</Name><Pass>" +
        VertexShader(" Name='Later'") + "</Pass></Technique></Effect>";
    // The vertex shader stands before the pixel shader in the first pass, so Skin_vs has already
    // been created and named when the failure drops the technique.
    Hooks().FailNext(D3D9Call::CreatePixelShader, E_FAIL);
    ASSERT_TRUE(Load(text));
    // Links look back only: Later is defined in the following technique and is not found. That
    // costs the link a message but neither the pass nor its other shaders.
    EXPECT_EQ(AllMessages(), "Effect E: Failed to create pixel shader: E_FAIL\n|"
                             "Can't find link to vertex shader Later\n|");
    ASSERT_EQ(effect.GetTechniqueCount(), 2);
    Technique& linked = effect.GetTechnique(0);
    ASSERT_EQ(linked.GetName(), "Linked");
    const Pass& pass = linked.GetPass(1);
    ASSERT_EQ(pass.GetVertexShaders().size(), 1u);
    ASSERT_EQ(pass.GetPixelShaders().size(), 1u);
    // A link shares the device's shader object instead of compiling the code again, so the
    // pointers are equal.
    EXPECT_EQ(pass.GetPixelShaders()[0].shader.Get(), linked.GetPass(0).GetPixelShaders()[0].shader.Get());
    EXPECT_EQ(pass.GetRequiredVertexData().to_ulong(), 1u) << "the link's semantic names";

    StartCallLog();
    linked.ApplyPass(1);
    const auto set = CallArgs(D3D9Call::SetVertexShader);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0][0], reinterpret_cast<uintptr_t>(pass.GetVertexShaders()[0].shader.Get()));
}

TEST_F(EffectLoaderShadersTest, MatchSelectsVariantsAndDefaultSeedsTheSelector)
{
    std::string content;
    // Three variants for the values 3, 4 and 5 of one variable. Only the first carries Default,
    // which gives the selector its starting value; without it the expected 3 further down would
    // have no source.
    for (int value = 3; value <= 5; ++value)
        content += "<PixelShader><Match Value='Variable:SpecularPow' Equal='" + std::to_string(value) + "'" +
                   (value == 3 ? " Default='3'" : "") + "/>" + Code(kPixelAssembler) + "</PixelShader>";
    content += "<PixelShader>" + Code(kPixelAssembler) + "</PixelShader>";
    // Two faulty Match elements: the first lacks the "Variable:" prefix, the second an Equal
    // number. With no Code in the element it adds no variant, which leaves four.
    content += "<PixelShader><Match Value='SpecularPow' Equal='1'/><Match Value='Variable:X'/></PixelShader>";
    ASSERT_TRUE(LoadKeeping(content));
    EXPECT_EQ(AllMessages(),
              "Expected variable in 'Value' attribute\n|Expected integer in 'Equal' attribute\n|");
    const auto& variants = FirstPass().GetPixelShaders();
    ASSERT_EQ(variants.size(), 4u);
    const EffectVariablePtr selector = effect.GetTechnique(0).GetVariable("SpecularPow");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(variants[i].selectorValue, static_cast<DWORD>(3 + i));
        // All three share the technique's own variable, so setting it once switches between them.
        EXPECT_EQ(variants[i].selector, selector);
    }
    EXPECT_EQ(variants[3].selector, nullptr) << "every shader element starts without a selector";
    EXPECT_EQ(selector->GetType(), TVDWORD);
    EXPECT_EQ(*selector->GetDWORD(), 3u);

    StartCallLog();
    // The value 4 belongs to the second variant, index 1. Applying the pass must set that shader
    // and no other, hence exactly one logged call.
    effect.GetTechnique(0).SetDWORD("SpecularPow", 4);
    effect.GetTechnique(0).ApplyPass(0);
    const auto set = CallArgs(D3D9Call::SetPixelShader);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0][0], reinterpret_cast<uintptr_t>(FirstPass().GetPixelShaders()[1].shader.Get()));
}

TEST_F(EffectLoaderShadersTest, VertexCodeBeforeAnyDeclarationIsRefused)
{
    // The shader is dropped but the pass stays usable: applying it makes no SetVertexShader call
    // at all.
    ASSERT_TRUE(LoadKeeping("<VertexShader>" + Code(kVertexAssembler) + "</VertexShader>"));
    EXPECT_EQ(AllMessages(), "Error in vertex shader: no Declaration before the vertex shader Code\n|");
    EXPECT_TRUE(FirstPass().GetVertexShaders().empty());
    StartCallLog();
    effect.GetTechnique(0).ApplyPass(0);
    EXPECT_EQ(Calls(D3D9Call::SetVertexShader), 0u);
}

TEST_F(EffectLoaderShadersTest, DeclarationBuildsElementsAcrossStreams)
{
    // Five registers are faulty, each in its own way: an unknown type, an unknown semantic, a
    // number that is not an integer, a missing Semantics and, in the second stream, a missing
    // Type. Each is skipped with a message, in document order, while the good ones around it still
    // form the declaration.
    const std::string declaration = R"(<VertexShader><Declaration>
        <Stream>
          <Register Number="0" Type="FLOAT3" Semantics="Position"/>
          <Register Number="1" Type="Float3" Semantics="Normal"/>
          <Register Number="2" Type="Float2" Semantics="TexCoord"/>
          <Register Number="3" Type="Float9" Semantics="TexCoord"/>
          <Register Number="4" Type="Float2" Semantics="Fog"/>
          <Register Number="x" Type="Float2" Semantics="TexCoord"/>
          <Register Number="5" Type="Float2"/>
        </Stream>
        <Stream>
          <Register Number="0" Type="Float3" Semantics="Texcoord"/>
          <Register Number="1" Type="UByte4" Semantics="BlendIndices"/>
          <Register Number="2" Semantics="Tangent"/>
        </Stream></Declaration>)" + Code(kVertexAssembler) +
                                    "</VertexShader>";
    ASSERT_TRUE(LoadKeeping(declaration));
    EXPECT_EQ(
        AllMessages(),
        "Error in Declaration->Stream->Register->Type: Find Float9; Expected one of: COLOR, FLOAT1, FLOAT2, "
        "FLOAT3, FLOAT4, SHORT2, SHORT4, UBYTE4\n|"
        "Error in Declaration->Stream->Register->Semantic: Find Fog; Expected one of: BINORMAL, "
        "BLENDINDICES, "
        "BLENDWEIGHT, COLOR, NORMAL, POSITION, TANGENT, TEXCOORD\n|"
        "Error in Declaration->Stream->Register->Number: Find x; Expected Integer\n|"
        "Error in Declaration->Stream->Register->Semantics: empty value\n|"
        "Error: Missing attribute 'Type' in Register\n|");
    ASSERT_EQ(FirstPass().GetVertexShaders().size(), 1u);
    IDirect3DVertexDeclaration9* created = FirstPass().GetVertexShaders()[0].declaration.Get();
    D3DVERTEXELEMENT9 elements[16] = {};
    // In: the room in the array. Out: the number of elements, with the end marker included.
    UINT count = 16;
    ASSERT_EQ(created->GetDeclaration(elements, &count), D3D_OK);
    struct Expected {
        WORD stream, offset;
        BYTE type, usage, usageIndex;
    };
    // Columns are stream, offset, type, usage and usage index. Offsets add up the sizes within a
    // stream, 12 for each Float3, and start again at 0 in the next. Usage indices run on across
    // streams, and not always without gaps: the second stream's texture coordinate has index 2
    // though only one was kept before it. The last row is the end marker of Direct3D 9, stream
    // 0xFF with type 17.
    const Expected expected[] = {{0, 0, 2, 0, 0}, {0, 12, 2, 3, 0}, {0, 24, 1, 5, 0},
                                 {1, 0, 2, 5, 2}, {1, 12, 5, 2, 0}, {0xFF, 0, 17, 0, 0}};
    ASSERT_EQ(count, std::size(expected));
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(elements[i].Stream, expected[i].stream) << i;
        EXPECT_EQ(elements[i].Offset, expected[i].offset) << i;
        EXPECT_EQ(elements[i].Type, expected[i].type) << i;
        EXPECT_EQ(elements[i].Usage, expected[i].usage) << i;
        EXPECT_EQ(elements[i].UsageIndex, expected[i].usageIndex) << i;
    }
    // Every recorded Semantics text, as written ("Texcoord", "Fog" count as Position).
    EXPECT_EQ(FirstPass().GetRequiredVertexData().to_ulong(), 0b01111u);
}

TEST(AnnotateCompileErrors, PointsAtTheNamedLineAndColumn)
{
    // Four lines with mixed endings: the second is empty, and the third ends in a carriage return
    // that must not show up in the quoted text.
    const std::string compiled = "first\n\nthird line\r\nfourth";
    // A message line with a position is followed by the source line it names and a caret after as
    // many spaces as the column number, here 5. The note has no position and is left out.
    EXPECT_EQ(AnnotateCompileErrors(compiled, "shader(3,5): error: bad\nnote without position\n"),
              "shader(3,5): error: bad\nthird line\n     ^\n");
    EXPECT_EQ(AnnotateCompileErrors(compiled, "(1,1): a\r(2,0): b"), "(1,1): a\nfirst\n ^\n(2,0): b\n\n^\n");
    EXPECT_EQ(AnnotateCompileErrors(compiled, "x(1,2): y(3,1): z"), "x(1,2): y(3,1): z\nthird line\n ^\n")
        << "the last position in the line counts";
    // A line number beyond the source keeps the message but quotes nothing, whereas a column
    // beyond the line, as in the next case, still gets its caret.
    EXPECT_EQ(AnnotateCompileErrors(compiled, "(9,1): past the text"), "(9,1): past the text\n");
    EXPECT_EQ(AnnotateCompileErrors(compiled, "(1,8): past the line"),
              "(1,8): past the line\nfirst\n        ^\n");
    // A column too large for an integer is treated like a line that does not exist: the message
    // stays, without quote or caret.
    EXPECT_EQ(AnnotateCompileErrors(compiled, "(1,99999999999999999999): huge"),
              "(1,99999999999999999999): huge\n");
    // Both numbers must be present for a position, so nothing of this line remains.
    EXPECT_EQ(AnnotateCompileErrors(compiled, "(1,): (,2): plain text"), "");
    EXPECT_EQ(AnnotateCompileErrors(compiled, ""), "");
}

} // namespace
