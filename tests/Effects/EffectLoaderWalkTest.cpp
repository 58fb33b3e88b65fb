// The loader's walk over effects, techniques, passes and stages, and the fixed-function
// entries it builds.
#include "EffectTestSupport.h"

#include <fstream>

#include "support/TestSandbox.h"

namespace {

using namespace EffectsTest;

// Keeps the base fixture as it is; the separate name groups the tests that feed whole descriptions
// or whole passes to the loader and then inspect the effect it built.
class EffectLoaderWalkTest : public EffectTest {};

// The order of the elements matters to the tests that index into the result. The stage holds six
// literal states, then a texture, then two states taken from variables. Textures, samplers,
// transforms and render states go into lists of their own, so the literal states have indices 0 to
// 5 and the variable ones 6 and 7.
const char* const kDiffuse = R"(<?xml version="1.0" encoding="UTF-8"?>
<Effect xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <Name>BasicDiffuse</Name>
  <Description>Diffuse map modulated by the texture factor.</Description>
  <Condition><Texture>Diffuse</Texture></Condition>
  <Technique>
    <Name>Simple</Name>
    <Pass>
      <Stage>
        <TextureStageState State="ColorArg1" Value="Texture"/>
        <TextureStageState State="ColorArg2" Value="Current"/>
        <TextureStageState State="ColorOp" Value="Modulate"/>
        <TextureStageState State="AlphaArg1" Value="Texture"/>
        <TextureStageState State="AlphaArg2" Value="TFactor"/>
        <TextureStageState State="AlphaOp" Value="Modulate"/>
        <Texture Value="Variable:Diffuse"/>
        <TextureStageState State="TexCoordIndex" Value="Variable:DiffuseTexCoordIndex"/>
        <TextureStageState State="TextureTransformFlags" Value="Variable:DiffuseTransformFlags"/>
        <SamplerState State="AddressU" Value="Variable:DiffuseAddressU"/>
        <SamplerState State="AddressV" Value="Variable:DiffuseAddressV"/>
      </Stage>
      <Transform State="Texture0" Value="Variable:DiffuseTransformMatrix"/>
      <RenderState State="TextureFactor" Value="Variable:TextureFactor"/>
    </Pass>
  </Technique>
</Effect>
)";

TEST_F(EffectLoaderWalkTest, ReadsASmallDescription)
{
    ASSERT_TRUE(Load(kDiffuse));
    EXPECT_TRUE(messages.empty()) << AllMessages();
    EXPECT_EQ(effect.GetName(), "BasicDiffuse");
    EXPECT_TRUE(effect.HasConditions({"Diffuse"}));
    ASSERT_EQ(effect.GetTechniqueCount(), 1);
    Technique& technique = effect.GetTechnique(0);
    EXPECT_EQ(technique.GetName(), "Simple");
    EXPECT_EQ(technique.GetEffectName(), "BasicDiffuse");
    EXPECT_EQ(technique.GetVariable("Diffuse")->GetEffectName(), "BasicDiffuse");
    const Pass& pass = technique.GetPass(0);
    // Six literal states plus TexCoordIndex and TextureTransformFlags make eight. The Texture
    // element written between them takes no index here, because it is counted in GetTextures().
    ASSERT_EQ(pass.GetTextureStageStates().size(), 8u);
    EXPECT_EQ(pass.GetTextureStageStates()[0].variable->GetName(), "LocalTextureStageState");
    // Index 4 is the fifth state of the stage, AlphaArg2, whose value TFactor is the Direct3D
    // constant D3DTA_TFACTOR, 3.
    EXPECT_EQ(*pass.GetTextureStageStates()[4].variable->GetDWORD(), 3u);
    // A state with a "Variable:" value must hold the very variable that the technique returns
    // under that name. With a separate copy, setting the technique's variable would not reach the
    // pass.
    EXPECT_EQ(pass.GetTextureStageStates()[6].variable, technique.GetVariable("DiffuseTexCoordIndex"));
    EXPECT_EQ(pass.GetSamplerStates().size(), 2u);
    ASSERT_EQ(pass.GetTextures().size(), 1u);
    EXPECT_EQ(pass.GetTextures()[0].stage, 0u);
    ASSERT_EQ(pass.GetTransforms().size(), 1u);
    EXPECT_EQ(pass.GetTransforms()[0].state, D3DTS_TEXTURE0);
    EXPECT_EQ(pass.GetRenderStates()[0].variable, technique.GetVariable("TextureFactor"));
    EXPECT_TRUE(technique.IsVariableUsedInPass(0, "TextureFactor"));
}

// Technique B has a faulty pass before its Disabled element and an empty pass after it, so the
// test shows that the position of Disabled inside the technique does not matter. In technique C
// only the first of three passes carries it, which leaves two.
TEST_F(EffectLoaderWalkTest, DisabledDropsExactlyItsTechniqueOrPass)
{
    ASSERT_TRUE(
        Load("<Effect><Name>E</Name>"
             "<Technique><Name>A</Name><Pass/></Technique>"
             "<Technique><Name>B</Name><Pass><RenderState State='Bogus' Value='1'/></Pass>"
             "<Disabled/><Pass/></Technique>"
             "<Technique><Name>C</Name><Pass><Disabled/><RenderState State='ZEnable' Value='True'/></Pass>"
             "<Pass><RenderState State='Variable' Value='Variable:X'/></Pass><Pass/></Technique>"
             "</Effect>"));
    // With B gone, the remaining techniques close up: C is third in the text but has index 1.
    ASSERT_EQ(effect.GetTechniqueCount(), 2);
    EXPECT_EQ(effect.GetTechnique(0).GetName(), "A");
    EXPECT_EQ(effect.GetTechnique(1).GetName(), "C");
    EXPECT_EQ(effect.GetTechnique(1).GetPassCount(), 2);
    // The bad state stands before Disabled, so the loader has already reported it by the time the
    // technique is dropped. The test searches for the start of the message instead of comparing
    // the whole log.
    EXPECT_NE(AllMessages().find("Error: Find: Bogus; expected: "), std::string::npos)
        << "the dropped technique's messages remain";
}

// Disabled works differently in a stage than in a pass or technique: what came before it is kept
// and only the rest is ignored. So texture A stays, Ignored is left out, and the stage still uses
// up its number.
TEST_F(EffectLoaderWalkTest, StagesAreNumberedByPositionAndDisabledEndsAStage)
{
    ASSERT_TRUE(
        LoadPass("<Stage/>"
                 "<Stage><Texture Value='Variable:A'/><Disabled/><Texture Value='Variable:Ignored'/></Stage>"
                 "<stage><TEXTURE Value='VARIABLE:B'/></stage>"));
    const auto& textures = FirstPass().GetTextures();
    ASSERT_EQ(textures.size(), 2u);
    // The empty first stage counts as stage 0, so the textures land on 1 and 2. If empty stages
    // were skipped, they would be bound to 0 and 1 instead.
    EXPECT_EQ(textures[0].stage, 1u);
    EXPECT_EQ(textures[1].stage, 2u);
    // The prefix was written "VARIABLE:", so it is matched in any letter case and is cut off the
    // name.
    EXPECT_EQ(textures[1].variable->GetName(), "B");
}

// Three render states are written and one survives. The first spells its attribute "state" and is
// refused, the second has a lower-case element name and is accepted, and the third sits inside an
// Unknown element, whose children are not visited.
TEST_F(EffectLoaderWalkTest, CaseRulesElementsAnyCaseAttributesExact)
{
    ASSERT_TRUE(Load("<EFFECT><name>N</name><TECHNIQUE><PASS><RenderState state='ZEnable' Value='True'/>"
                     "<renderstate State='ZEnable' Value='True'/><Unknown><RenderState State='FogEnable' "
                     "Value='True'/></Unknown></PASS></TECHNIQUE></EFFECT>"));
    EXPECT_EQ(effect.GetName(), "N");
    ASSERT_EQ(effect.GetTechniqueCount(), 1);
    EXPECT_EQ(FirstPass().GetRenderStates().size(), 1u);
    // The full comparison also proves that the unknown element is passed over without a message.
    EXPECT_EQ(AllMessages(), "Error: Missing attribute 'State' in RenderState\n|");
}

// Both elements fill the same effect: names overwrite each other, while conditions and techniques
// add up. The empty Texture condition is left out, so the two conditions are Environment and
// Diffuse. A technique without name or passes still counts.
TEST_F(EffectLoaderWalkTest, TwoEffectElementsAccumulateWithTheLaterName)
{
    ASSERT_TRUE(Load("<Effect><Name>First</Name><Condition><Texture Type='Cube'>Environment</Texture>"
                     "<Texture/></Condition><Technique/></Effect>"
                     "<Other/><Effect><Name>Second</Name><Condition><Texture>Diffuse</Texture></Condition>"
                     "<Technique/></Effect>"));
    EXPECT_EQ(effect.GetName(), "Second");
    EXPECT_EQ(effect.GetTechniqueCount(), 2);
    ASSERT_EQ(effect.GetConditions().size(), 2u);
    // The second half of a condition is its Type attribute, or an empty string when the attribute
    // is absent.
    EXPECT_EQ(effect.GetConditions()[0].second, "Cube");
    EXPECT_EQ(effect.GetConditions()[1].second, "");
    // Loading fails when the text has no Effect element at all, whereas the Other element next to
    // real effects above did no harm.
    EXPECT_FALSE(Load("<NotAnEffect/>"));
}

// The element is placed inside a single pass, so stage contents must bring their own Stage
// element. An accepted element has to create exactly one entry, or the count in the test below
// will not match.
struct MessageCase {
    const char* element;
    const char* message; // "" when the element is accepted
};

class EffectLoaderMessageTest : public EffectTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(EffectLoaderMessageTest, RefusedElementsAddTheirMessageAndNoEntry)
{
    ASSERT_TRUE(LoadPass(GetParam().element));
    EXPECT_EQ(AllMessages(), GetParam().message);
    const Pass& pass = FirstPass();
    // The sum runs over all five lists, so an element that ended up in the wrong list would still
    // be counted. What is checked is one entry or none, not its kind.
    const size_t entries = pass.GetRenderStates().size() + pass.GetTextureStageStates().size() +
                           pass.GetSamplerStates().size() + pass.GetTextures().size() +
                           pass.GetTransforms().size();
    // Any message means that no entry was made, even a mere warning: the texture with value "0" is
    // only warned about, yet the pass stays empty.
    EXPECT_EQ(entries, std::string(GetParam().message).empty() ? 1u : 0u);
}

// Messages are compared in full, so adding or removing a known state name changes the expected
// lists here. The refused word is echoed in its original spelling, while the accepted names appear
// in capitals and in alphabetical order. Matching ignores letter case but not other characters:
// PointSize_Min is refused although POINTSIZEMIN is listed. The transform messages have their own
// wording and line ends.
INSTANTIATE_TEST_SUITE_P(
    Elements, EffectLoaderMessageTest,
    ::testing::Values(
        MessageCase{"<RenderState State='AlphaBlendEnable' Value='yes'/>",
                    "Error: Find: yes; expected: TRUE or FALSE.|"},
        MessageCase{
            "<RenderState State='PointSize_Min' Value='1'/>",
            "Error: Find: PointSize_Min; expected: ALPHABLENDENABLE, ALPHAFUNC, ALPHAREF, ALPHATESTENABLE, "
            "AMBIENT, AMBIENTMATERIALSOURCE, BLENDOP, CLIPPING, CLIPPLANEENABLE, COLORVERTEX, "
            "COLORWRITEENABLE, CULLMODE, DEBUGMONITORTOKEN, DEPTHBIAS, DESTBLEND, DIFFUSEMATERIALSOURCE, "
            "DITHERENABLE, EMISSIVEMATERIALSOURCE, FILLMODE, FOGCOLOR, FOGDENSITY, FOGENABLE, FOGEND, "
            "FOGSTART, FOGTABLEMODE, FOGVERTEXMODE, INDEXEDVERTEXBLENDENABLE, LASTPIXEL, LIGHTING, "
            "LOCALVIEWER, MULTISAMPLEANTIALIAS, MULTISAMPLEMASK, NORMALIZENORMALS, PATCHEDGESTYLE, "
            "POINTSCALEA, POINTSCALEB, POINTSCALEC, POINTSCALEENABLE, POINTSIZE, POINTSIZEMAX, "
            "POINTSIZEMIN, POINTSPRITEENABLE, RANGEFOGENABLE, SHADEMODE, SPECULARENABLE, "
            "SPECULARMATERIALSOURCE, SRCBLEND, STENCILENABLE, STENCILFAIL, STENCILFUNC, STENCILMASK, "
            "STENCILPASS, STENCILREF, STENCILWRITEMASK, STENCILZFAIL, TEXTUREFACTOR, TWEENFACTOR, "
            "VERTEXBLEND, WRAP0, WRAP1, WRAP2, WRAP3, WRAP4, WRAP5, WRAP6, WRAP7, ZENABLE, ZFUNC, "
            "ZWRITEENABLE.|"},
        MessageCase{"<RenderState State='DepthBias' Value='-0.0001'/>", ""},
        MessageCase{"<RenderState Value='1'/>", "Error: Missing attribute 'State' in RenderState\n|"},
        MessageCase{"<Stage><TextureStageState State='ColorOp'/></Stage>",
                    "Error: Missing attribute 'Value' in TextureStageState\n|"},
        MessageCase{
            "<Stage><SamplerState State='SRGBTexture' Value='1'/></Stage>",
            "Error: Find: SRGBTexture; expected: ADDRESSU, ADDRESSV, ADDRESSW, BORDERCOLOR, MAGFILTER, "
            "MAXANISOTROPY, MAXMIPLEVEL, MINFILTER, MIPFILTER, MIPMAPLODBIAS.|"},
        MessageCase{"<Stage><Texture Value='0'/></Stage>",
                    "Warning: Texture value is not a variable(\"0\").|"},
        MessageCase{"<Stage><Texture/></Stage>", "Error: Missing attribute 'Value' in Texture\n|"},
        MessageCase{
            "<Transform State='World' Value='Variable:W'/>",
            "Error: Find World; Expected: PROJECTION, TEXTURE0, TEXTURE1, TEXTURE2, TEXTURE3, TEXTURE4, "
            "TEXTURE5, TEXTURE6, TEXTURE7, VIEW\n|"},
        MessageCase{"<Transform State='Texture1' Value='Identity'/>",
                    "Transformation value must be variable\n|"},
        MessageCase{"<Transform State='Texture1' Value='Variable:LightTransformMatrix'/>", ""}));

// A literal is wrapped in a variable too, under a fixed local name, so code that reads a pass can
// treat both kinds of entry alike.
TEST_F(EffectLoaderWalkTest, LiteralsGetLocalVariablesAndVariablesAreShared)
{
    ASSERT_TRUE(LoadPass("<RenderState State='ZFunc' Value='LessEqual'/><Stage><Texture Value='Variable:'/>"
                         "<SamplerState State='AddressU' Value='Variable:Addr'/>"
                         "<SamplerState State='AddressV' Value='Variable:Addr'/></Stage>"));
    const Pass& pass = FirstPass();
    EXPECT_EQ(pass.GetRenderStates()[0].variable->GetName(), "LocalRenderState");
    // LessEqual is the Direct3D comparison D3DCMP_LESSEQUAL, which is 4.
    EXPECT_EQ(*pass.GetRenderStates()[0].variable->GetDWORD(), 4u);
    // Two states that name Addr must point to one variable, so that setting it once changes both
    // address modes.
    EXPECT_EQ(pass.GetSamplerStates()[0].variable, pass.GetSamplerStates()[1].variable);
    EXPECT_EQ(pass.GetTextures()[0].variable->GetName(), "")
        << "\"Variable:\" alone names the empty variable";
}

TEST_F(EffectLoaderWalkTest, LoadFromFileReadsADiskFile)
{
    TestSupport::TempDir folder;
    const std::string path = folder / "diffuse.xml";
    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before the effect opens the file.
    std::ofstream(path) << kDiffuse;
    Effect loaded;
    EXPECT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.GetTechniqueCount(), 1);
    // A missing file is reported through the return value. Only that is checked, not what remains
    // in the effect afterwards.
    EXPECT_FALSE(loaded.LoadFromFile(folder / "missing.xml"));
}

} // namespace
