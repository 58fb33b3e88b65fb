// Materials: drawing pass by pass, lighting techniques drawn once per light, the
// fixed-function fallback and the map stage bindings.
#include "MaterialTestFixture.h"

#include "AllocationCounter.h"
#include "Engine/Graphics/CurrentView.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Storage/IStorageFile.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "support/BuiltInText.h"

#include <bit>

using MaterialTest::MaterialFixture;

namespace {

// These tests apply a material pass by pass and then read the result back from the state manager,
// the technique's variables or the program log. For a lighting material the passes run in a fixed
// order: the ambient technique's passes first, then the lighting technique's passes repeated for
// each enabled light. LitMaterial builds such a material, and its pattern argument decides which
// ambient effect, if any, is found.
class MaterialDrawingTest : public MaterialFixture {
protected:
    // A lit diffuse material drawn after an ambient pass.
    std::unique_ptr<Material> LitMaterial(const char* ambientPattern = "Ambient.*")
    {
        AddEffectFile("LitDiffuse.xml");
        AddEffectFile("AmbientDiffuse.xml");
        AddEffectFile("AmbientEmpty.xml");
        auto material = DiffuseMaterial("Lit");
        material->SetEffectPattern("Lit.*");
        material->SetAmbientEffectPattern(ambientPattern);
        return material;
    }
};

TEST_F(MaterialDrawingTest, CullModeFollowsSidednessAndAlphaRefIsSet)
{
    AddEffectFile("BasicPlain.xml");
    // Each round uses a new material on the same device state, so the one-sided material has to
    // turn culling on again after the two-sided one switched it off.
    for (const bool twoSided : {true, false}) {
        Material material;
        material.SetTwoSided(twoSided);
        material.SetAlphaRef(90);
        ASSERT_EQ(material.Apply(device, 0), S_OK);
        EXPECT_EQ(manager->GetRenderState(D3DRS_CULLMODE), DWORD(twoSided ? D3DCULL_NONE : D3DCULL_CCW));
        EXPECT_EQ(manager->GetRenderState(D3DRS_ALPHAREF), 90u);
    }
}

TEST_F(MaterialDrawingTest, OmniPassDrawsAmbientThenEachLightWithoutDepthWrites)
{
    EnableLight(0, 10.0f);
    EnableLight(2, 20.0f);
    EnableLight(5, 50.0f);
    manager->SetRenderState(D3DRS_AMBIENT, 0x99);
    auto material = LitMaterial();
    // One ambient pass plus 3 enabled lights x 2 technique passes.
    ASSERT_EQ(material->GetPassCount(), 7);
    EXPECT_TRUE(material->IsLighting());
    Technique* technique = material->GetTechnique();
    ASSERT_NE(technique, nullptr);

    struct Expected {
        DWORD textureFactor; // 0x99: the ambient pass; 1 and 2: the technique's passes
        float lightX;        // the light whose variables the pass drew with
        int lightSlot;
    };
    // Pass 3 as an example: without the ambient pass it is light pass 2, and 2 / 2 = 1 selects the
    // second enabled light, slot 2, while the remainder 0 selects the technique's first pass.
    // Slots in between that are not enabled are skipped and not counted.
    const Expected passes[] = {{0x99, 0, 0}, {1, 10, 0}, {2, 10, 0}, {1, 20, 2},
                               {2, 20, 2},   {1, 50, 5}, {2, 50, 5}};
    for (int pass = 0; pass < 7; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(material->Apply(device, pass), S_OK);
        EXPECT_EQ(manager->GetRenderState(D3DRS_TEXTUREFACTOR), passes[pass].textureFactor);
        EXPECT_EQ(manager->GetRenderState(D3DRS_ZWRITEENABLE), DWORD(pass == 0 ? TRUE : FALSE));
        // The depth bias is a float that travels in a DWORD render state, so its bit pattern is
        // compared and not its numeric value. Only the light passes, which draw over the ambient
        // pass, carry a bias.
        EXPECT_EQ(manager->GetRenderState(D3DRS_DEPTHBIAS), pass == 0 ? 0u : std::bit_cast<DWORD>(0.001f));
        if (pass > 0) {
            EXPECT_EQ(material->GetEffect().GetLightSlotForPass(pass), passes[pass].lightSlot);
            EXPECT_EQ(technique->GetVariable("LightPosition")->GetVector()->x, passes[pass].lightX);
        }
    }
    EXPECT_EQ(manager->GetRenderState(D3DRS_LIGHTING), DWORD(FALSE)); // left by the ambient pass

    SetMultipassDepthBias(0.0025f);
    // Pass 3 is a light pass, so it picks up the new bias although the material was prepared
    // before the bias changed.
    material->Apply(device, 3);
    EXPECT_EQ(manager->GetRenderState(D3DRS_DEPTHBIAS), std::bit_cast<DWORD>(0.0025f));
}

TEST_F(MaterialDrawingTest, LightPassesCountTheLightsEnabledWhenAsked)
{
    auto material = LitMaterial();
    EXPECT_EQ(material->GetPassCount(), 1); // the ambient pass alone
    // The light is switched on after the material was built, and the count follows at once: 1
    // ambient pass + 1 light x 2 passes = 3. Callers therefore have to ask again after lights
    // change.
    EnableLight(3, 1.0f);
    EXPECT_EQ(material->GetPassCount(), 3);
    manager->LightEnable(3, FALSE);
    // A light pass without a light reports the material and still draws.
    ASSERT_EQ(material->Apply(device, 1), S_OK);
    EXPECT_NE(NewLogText().find("FAILED to setup advanced lighting technique: can't find any light source "
                                "for material Lit.\n"),
              std::string::npos);
}

TEST_F(MaterialDrawingTest, MissingOrEmptyAmbientEffectLeavesNoAmbientPasses)
{
    EnableLight(0, 1.0f);
    struct Case {
        const char* pattern;
        const char* logged;
    };
    const Case cases[] = {
        {"Nothing", "Lit: FAILED to find suitable ambient effect \"Nothing\" with maps: Diffuse\n"},
        {"AmbientEmpty", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The log collects the text of both cases, so the search below starts where this case's
        // text begins.
        const size_t logStart = GetProgramLog().GetText().size();
        auto material = LitMaterial(c.pattern);
        // Only the light passes are left, 1 light x 2. In both cases the ambient technique still
        // exists but has no passes, so pass 0 is already the first light pass and draws with
        // texture factor 1.
        EXPECT_EQ(material->GetPassCount(), 2);
        ASSERT_NE(material->GetAmbientTechnique(), nullptr);
        EXPECT_EQ(material->GetAmbientTechnique()->GetPassCount(), 0);
        ASSERT_EQ(material->Apply(device, 0), S_OK);
        EXPECT_EQ(manager->GetRenderState(D3DRS_TEXTUREFACTOR), 1u);
        if (c.logged != nullptr) {
            EXPECT_NE(GetProgramLog().GetText().find(c.logged, logStart), std::string::npos);
        }
    }
}

// A lighting technique without passes must neither divide by zero nor draw light passes.
TEST_F(MaterialDrawingTest, LightingTechniqueWithoutPassesHasOnlyItsAmbientPasses)
{
    AddEffect("empty.xml", "<Effect><Name>LitEmpty</Name><Condition><Texture>Diffuse</Texture></Condition>"
                           "<Technique><Name>OmniPass</Name></Technique></Effect>");
    AddEffectFile("AmbientDiffuse.xml");
    EnableLight(0, 1.0f);
    EnableLight(1, 2.0f);
    auto material = DiffuseMaterial();
    material->SetEffectPattern("LitEmpty");
    material->SetAmbientEffectPattern("Ambient.*");
    // 1 ambient pass + 2 lights x 0 passes.
    EXPECT_EQ(material->GetPassCount(), 1);
    const MaterialEffect& binding = material->GetEffect();
    // Pass 1 lies behind the ambient pass, where the light is normally found by dividing by the
    // technique's pass count. With a count of zero the answers are slot -1 and pass index 0.
    EXPECT_EQ(binding.GetLightSlotForPass(1), -1);
    EXPECT_EQ(binding.GetTechniquePassIndex(1), 0);
    EXPECT_EQ(material->Apply(device, 0), S_OK);
}

TEST_F(MaterialDrawingTest, PassWithoutTechniqueFallsBackToVertexColours)
{
    MaterialEffect binding;
    // A binding without a technique still reports one pass, so a loop over the passes draws the
    // object with the fallback.
    EXPECT_EQ(binding.GetPassCount(), 1);
    binding.ApplyPass(0);
    binding.ApplyPass(0); // the failure is reported once
    // Stage 0 passes its first argument through and takes alpha from the vertex colour; stage 1 is
    // disabled, which ends the fixed-function chain.
    EXPECT_EQ(manager->GetTextureStageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(manager->GetTextureStageState(0, D3DTSS_ALPHAARG1), DWORD(D3DTA_DIFFUSE));
    EXPECT_EQ(manager->GetTextureStageState(1, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
    const std::string log = NewLogText();
    const std::string line = ": FAILED to find suitable effect \"Basic.*\" with maps:\n";
    EXPECT_NE(log.find(line), std::string::npos);
    // Searching again from one character past the first hit finds a second report if there is one.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
}

TEST_F(MaterialDrawingTest, StageBindingTakesOnlyTheNamesTheTechniqueUses)
{
    AddEffectFile("BasicDiffuse.xml");
    auto material = DiffuseMaterial();
    ASSERT_EQ(material->Apply(device, 0), S_OK);
    const MapStageBinding& stage = material->GetEffect().GetStageBinding(kSlotDiffuse);
    // The flags hold one bit for each name the technique refers to. The bump slot has no name in
    // this technique, so its flags stay zero.
    EXPECT_EQ(stage.GetFlags(), (1u << MapStageBinding::kTexture) | (1u << MapStageBinding::kTexCoordIndex) |
                                    (1u << MapStageBinding::kAddressU));
    EXPECT_EQ(material->GetEffect().GetStageBinding(kSlotBump).GetFlags(), 0u);
    // The forced binding at preparation put the map's texture into the stage.
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture adds a reference to the texture it returns, hence the Release below.
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, material->GetEffect().GetDiffuseMap().GetTexture());
    if (bound != nullptr)
        bound->Release();
    EXPECT_EQ(manager->GetRenderState(D3DRS_TEXTUREFACTOR), 0xFF000000u); // the diffuse value 255
}

TEST_F(MaterialDrawingTest, StaticMapIsWrittenOnlyWhenForced)
{
    Technique technique;
    // A stage binding looks variables up by the map's name, alone or with a suffix such as
    // AddressV. The two references added here are the ones this technique offers it.
    technique.AddVariableReference("Bump", 0, "", "", "", "");
    technique.AddVariableReference("BumpAddressV", 0, "", "", "", "");
    MapStageBinding stage;
    stage.Bind(technique, "Bump");
    ASSERT_TRUE(stage.IsBound(MapStageBinding::kAddressV));
    DiffuseMap map;
    map.SetAddressModes(D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP);
    map.NeedsUpdate(); // consume the change of the set-up
    // The map has no pending change and the call is not forced, so the variable is not even given
    // a type. The forced call below writes the same value regardless.
    stage.Apply(map, false);
    EXPECT_EQ(technique.GetVariable("BumpAddressV")->GetType(), TVUndefined);
    stage.Apply(map, true);
    EXPECT_EQ(*technique.GetVariable("BumpAddressV")->GetDWORD(), DWORD(D3DTADDRESS_CLAMP));
}

// Drawing is per frame: once the first frame has prepared everything, applying every
// pass of a material again must not touch the heap.
TEST_F(MaterialDrawingTest, PassesAllocateNothingAfterTheFirstFrame)
{
    AddEffectFile("BasicDiffuse.xml");
    AddEffect("DIFFUSE.XML", TestSupport::BuiltInText("DIFFUSE.XML"));
    AddEffect("DIFFUSEBUMP.XML", TestSupport::BuiltInText("DIFFUSEBUMP.XML"));
    AddEffect("DIFFUSEENVIRONMENTBUMP.XML", TestSupport::BuiltInText("DIFFUSEENVIRONMENTBUMP.XML"));
    EnableLight(0, 10.0f);
    EnableLight(2, 20.0f);
    // Parameters and maps that follow the camera read it from the current view.
    Camera camera("Eye");
    // The view keeps plain pointers to a camera that lives on this test's stack, so they are taken
    // out again with Forget before the test returns.
    GetCurrentView().camera = &camera;
    GetCurrentView().applied = &camera;

    std::vector<std::unique_ptr<Material>> materials;
    materials.push_back(DiffuseMaterial("Plain"));
    materials.push_back(LitMaterial());
    ScenePack::Material bumped = Record("Bumped");
    AddMap(bumped, "Diffuse", "red.tga");
    AddMap(bumped, "Bump", "red.tga");
    materials.push_back(Build(bumped));
    materials.back()->SetVariable("SpecularPow", 8);
    ScenePack::Material shiny = Record("Shiny");
    AddMap(shiny, "Diffuse", "red.tga");
    AddMap(shiny, "Bump", "red.tga");
    AddMap(shiny, "Environment", "red.tga");
    materials.push_back(Build(shiny));

    // ASSERT macros return from the function around them, so this lambda has to return void, and a
    // failure inside it ends the frame being drawn and not the test.
    const auto drawFrame = [&] {
        for (const auto& material : materials) {
            const int count = material->GetPassCount();
            ASSERT_GT(count, 0) << material->GetName();
            for (int pass = 0; pass < count; ++pass)
                ASSERT_EQ(material->Apply(device, pass), S_OK) << material->GetName() << " " << pass;
        }
    };
    // The first frame may allocate: it is left out of the measurement. The checks after it make
    // sure that the lit materials really run light passes; the lit one has 1 ambient pass + 2
    // lights x 2 = 5.
    drawFrame();
    ASSERT_EQ(materials[1]->GetPassCount(), 5);
    ASSERT_TRUE(materials[2]->IsLighting());
    ASSERT_EQ(materials[2]->GetPassCount(), 3);
    // The counter sees this program's allocations.
    const uint64_t probe = BenchSupport::AllocationCount();
    // Without this check a counter that never moves would let the zero differences below pass.
    // Both the string object and its 64 characters, too many for the usual in-place buffer, need
    // the heap.
    auto probeObject = std::make_unique<std::string>(64, 'x');
    ASSERT_GT(BenchSupport::AllocationCount(), probe);
    for (int frame = 1; frame <= 3; ++frame) {
        // The count is taken anew for each frame, so a failure names the frame that allocated.
        const uint64_t before = BenchSupport::AllocationCount();
        drawFrame();
        EXPECT_EQ(BenchSupport::AllocationCount() - before, 0u) << "frame " << frame;
    }
    GetCurrentView().Forget(&camera);
}

} // namespace
