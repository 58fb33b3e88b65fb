// Materials: construction from scene records, map slots, variables, clones and the
// reaction to reloaded effects.
#include "MaterialTestFixture.h"

#include "Engine/Effects/BlankMaterial.h"

using MaterialTest::MaterialFixture;

namespace {

class MaterialDataTest : public MaterialFixture {};

// Reading colours, sidedness and the map mask leaves the new material dirty. GetTechnique is the
// call that selects an effect and clears the flag, so the two IsDirty checks must stay on either
// side of it.
TEST_F(MaterialDataTest, DefaultMaterialIsWhiteTwoSidedAndSelectsAnEffectWithoutMaps)
{
    AddEffectFile("BasicPlain.xml");
    Material material;
    const D3DMATERIAL9& colours = material.GetD3DMaterial();
    EXPECT_EQ(colours.Diffuse.r, 1.0f);
    EXPECT_EQ(colours.Ambient.a, 1.0f);
    EXPECT_EQ(colours.Specular.g, 0.0f);
    EXPECT_EQ(colours.Power, 0.0f);
    EXPECT_TRUE(material.IsTwoSided());
    EXPECT_EQ(material.GetUsedMapMask(), 0u);
    EXPECT_TRUE(material.IsDirty());
    ASSERT_NE(material.GetTechnique(), nullptr);
    EXPECT_EQ(material.GetTechnique()->GetName(), "Plain");
    EXPECT_FALSE(material.IsDirty());
}

TEST_F(MaterialDataTest, RecordGivesColoursAlphaRefAndSidedness)
{
    ScenePack::Material record = Record("Stone");
    record.mutable_diffuse()->set_g(0.25f);
    record.mutable_emissive()->set_b(2.5f); // no clamping
    record.set_alpharef(77);
    record.set_twosided(true);
    auto material = Build(record);
    EXPECT_EQ(material->GetName(), "Stone");
    EXPECT_EQ(material->GetD3DMaterial().Diffuse.g, 0.25f);
    EXPECT_EQ(material->GetD3DMaterial().Emissive.b, 2.5f);
    EXPECT_EQ(material->GetD3DMaterial().Power, 8.0f);
    EXPECT_EQ(material->GetAlphaRef(), 77);
    EXPECT_TRUE(material->IsTwoSided());

    // A record that sets only its name gives zero colours, alpha reference 0 and one-sided
    // drawing. The white, two-sided defaults of a plain Material do not show through a scene
    // record.
    ScenePack::Material bare;
    bare.set_name("Bare");
    auto plain = Build(bare);
    EXPECT_EQ(plain->GetD3DMaterial().Diffuse.r, 0.0f);
    EXPECT_EQ(plain->GetAlphaRef(), 0);
    EXPECT_FALSE(plain->IsTwoSided());
    EXPECT_TRUE(plain->GetMetadata().is_null());
}

TEST_F(MaterialDataTest, AlphaRecordJoinsOnlyAnEarlierDiffuseThatAsksForIt)
{
    struct Case {
        const char* first;
        int firstModes;
        const char* second;
        uint32_t usedMask;
    };
    // Modes 2 on the first Diffuse map let the Alpha record join it, so the mask holds the single
    // bit of kSlotDiffuseAlpha. With modes 0 the same pair keeps two separate bits, and so does
    // Alpha placed before Diffuse, because the join looks only at maps already read.
    const Case cases[] = {
        {"Diffuse", 2, "Alpha", 1u << kSlotDiffuseAlpha},
        {"Alpha", 0, "Diffuse", (1u << kSlotDiffuse) | (1u << kSlotAlpha)},
        {"Diffuse", 0, "Alpha", (1u << kSlotDiffuse) | (1u << kSlotAlpha)},
        {"DiffuseAlpha", 0, "Light", (1u << kSlotDiffuseAlpha) | (1u << kSlotLight)},
        {"Bump", 0, "EnvAlpha", (1u << kSlotBump) | (1u << kSlotEnvironmentAlpha)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        ScenePack::Material record = Record("M");
        AddMap(record, c.first, "red.tga", c.firstModes);
        AddMap(record, c.second, "mask.tga");
        auto material = Build(record);
        EXPECT_EQ(material->GetUsedMapMask(), c.usedMask);
        // Alpha counts as used whether it sits in its own slot or is joined to Diffuse. The last
        // case pins the exception: an environment alpha map alone leaves UsesAlpha false.
        EXPECT_EQ(material->UsesAlpha(),
                  (c.usedMask & ((1u << kSlotAlpha) | (1u << kSlotDiffuseAlpha))) != 0);
    }
}

TEST_F(MaterialDataTest, MapKindsNotLoadedFromScenesAreReportedAndSkipped)
{
    for (const char* typeName : {"Specular", "Projection", "Shiny"}) {
        ScenePack::Material record = Record("Odd");
        AddMap(record, typeName, "red.tga");
        // The length is taken before Build so that the search below sees only what this record
        // logged, not the text of earlier rounds or tests.
        const size_t logStart = GetProgramLog().GetText().size();
        auto material = Build(record);
        EXPECT_EQ(material->GetUsedMapMask(), 0u) << typeName;
        EXPECT_NE(GetProgramLog().GetText().find(
                      std::string("ERROR: material Odd, unknown map id ") + typeName, logStart),
                  std::string::npos)
            << typeName;
    }
}

TEST_F(MaterialDataTest, DisabledMapKindIsSkippedWhileOthersLoad)
{
    // 0x100 has a low byte of 0 and therefore switches the kind off, just as the plain 0 two lines
    // below does.
    SetMapTypeEnabled(kSlotLight, 0x100); // only the low byte counts
    EXPECT_FALSE(IsMapTypeEnabled(kSlotLight));
    SetMapTypeEnabled(kSlotLight, 0);
    ScenePack::Material record = Record("M");
    AddMap(record, "Diffuse", "red.tga");
    AddMap(record, "Light", "red.tga");
    auto material = Build(record);
    // The switch is not part of the material and the fixture's TearDown does not restore it, so it
    // must be turned back on here or later tests would lose their light maps. The material keeps
    // the choice made while it was built: its Light slot stays unused after this call.
    SetMapTypeEnabled(kSlotLight, 1);
    EXPECT_TRUE(IsMapTypeEnabled(kSlotLight));
    EXPECT_TRUE(IsMapTypeEnabled(kSlotBump)); // never set
    EXPECT_TRUE(material->IsMapUsed(kSlotDiffuse));
    EXPECT_FALSE(material->IsMapUsed(kSlotLight));
}

TEST_F(MaterialDataTest, TypeNamesMapToSlotIdsExactly)
{
    // Id 11 is the answer for a name that is not known. Matching is case-sensitive, so "diffuse"
    // fails, and the environment alpha map is known only by its short scene name "EnvAlpha".
    const std::pair<const char*, int> cases[] = {
        {"Diffuse", 0},   {"Diffuse2", 1}, {"Diffuse3", 2},          {"Bump", 3},     {"Environment", 4},
        {"Alpha", 5},     {"Light", 6},    {"DiffuseAlpha", 7},      {"EnvAlpha", 8}, {"Projection", 9},
        {"Specular", 10}, {"diffuse", 11}, {"EnvironmentAlpha", 11}, {"", 11},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(GetMapIdFromTypeName(name), id) << name;
    // Slot names are not the reverse of the type names: the type "DiffuseAlpha" has its own id,
    // yet its slot is called "Diffuse".
    EXPECT_STREQ(GetMapSlotName(kSlotDiffuseAlpha), "Diffuse");
}

TEST_F(MaterialDataTest, DumpMapsListsSceneTypeNamesAlphabetically)
{
    Material material;
    material.SetName("Rock");
    // The slots are marked out of order on purpose, as the log line must not depend on the order
    // of the calls. It also has to print "DiffuseAlpha", the scene type name, and not the slot
    // name "Diffuse".
    for (int slot : {kSlotSpecular, kSlotDiffuseAlpha, kSlotBump, kSlotEnvironmentAlpha})
        material.SetMapUsed(slot, true);
    material.DumpMaps();
    const std::string log = NewLogText();
    EXPECT_NE(log.find("Material: Rock\n"), std::string::npos);
    EXPECT_NE(log.find("Maps: Bump, DiffuseAlpha, EnvAlpha, Specular\n"), std::string::npos);
}

TEST_F(MaterialDataTest, OnlyChangedMetaVariablesAndChangedMapsMarkDirty)
{
    AddEffectFile("BasicPlain.xml");
    Material material;
    // Asking for the pass count brings the material up to date and clears the dirty flag. Without
    // this clean start the checks below could not tell which setter marks it.
    material.GetPassCount();
    ASSERT_FALSE(material.IsDirty());

    material.SetVariable("Tint", 5); // no script read it
    EXPECT_FALSE(material.IsDirty());
    EXPECT_EQ(material.GetVariables().at("Tint").value, 5u);

    material.SetMapUsed(kSlotDiffuse, false); // unchanged
    EXPECT_FALSE(material.IsDirty());
    material.SetAlphaRef(3);
    material.SetMapFrameRate(kSlotDiffuse, 10);
    EXPECT_FALSE(material.IsDirty());
    // The set of used maps decides which effect fits, so a real change asks for a new selection,
    // while the alpha reference and frame rate above do not.
    material.SetMapUsed(kSlotDiffuse, true);
    EXPECT_TRUE(material.IsDirty());
}

TEST_F(MaterialDataTest, MaterialVariablesReachTheTechniqueWhenApplied)
{
    AddEffectFile("BasicPlain.xml");
    Material material;
    material.SetVariable("Tint", 7);
    material.GetPassCount();
    // The update of a material whose effect is no meta effect forgets its variables.
    EXPECT_TRUE(material.GetVariables().empty());
    // Setting the variable after the update keeps it, because a name that no script read does not
    // mark the material dirty and Apply has no reason to update again. The second value, 0x42,
    // reaches the device in the same way.
    material.SetVariable("Tint", 0x1234);
    ASSERT_EQ(material.Apply(device, 0), S_OK);
    EXPECT_EQ(manager->GetRenderState(D3DRS_TEXTUREFACTOR), 0x1234u);
    material.SetVariable("Tint", 0x42);
    material.Apply(device, 0);
    EXPECT_EQ(manager->GetRenderState(D3DRS_TEXTUREFACTOR), 0x42u);
}

TEST_F(MaterialDataTest, CloneSelectsForItsOwnMapsAndSharesNoSettings)
{
    AddEffectFile("BasicDiffuse.xml");
    AddEffectFile("LitDiffuse.xml");
    auto source = DiffuseMaterial("Source");
    ASSERT_NE(source->GetTechnique(), nullptr);
    Material clone(*source, "Clone");
    source.reset(); // nothing of the clone may point into the source
    EXPECT_EQ(clone.GetName(), "Clone");
    EXPECT_TRUE(clone.IsDirty());
    EXPECT_TRUE(clone.IsMapUsed(kSlotDiffuse));
    // The effect's diffuse map reference and its slot table must name the same object inside the
    // clone. A member-by-member copy of pointers would leave one of them in the source, which is
    // already gone.
    EXPECT_EQ(&clone.GetEffect().GetDiffuseMap(), clone.GetEffect().GetMap(kSlotDiffuse));
    ASSERT_EQ(clone.Apply(device, 0), S_OK);
    EXPECT_EQ(clone.GetTechnique()->GetName(), "Simple");

    Material second(clone, "Second");
    // The pattern applies to the second clone alone: it moves to the technique OmniPass while the
    // clone it was made from stays at Simple.
    second.SetEffectPattern("Lit.*");
    EXPECT_EQ(second.GetTechnique()->GetName(), "OmniPass");
    EXPECT_EQ(clone.GetTechnique()->GetName(), "Simple");
}

TEST_F(MaterialDataTest, ReloadOfTheMaterialsEffectReleasesItsVariables)
{
    AddEffectFile("BasicPlain.xml");
    Material material;
    // The first Apply selects the effect, and that update drops variables set earlier. Tint is
    // therefore set after it, and the second Apply ties the stored value to the effect's own
    // variable.
    material.Apply(device, 0);
    material.SetVariable("Tint", 1);
    material.Apply(device, 0);
    ASSERT_TRUE(material.GetVariables().at("Tint").variable);

    auto other = std::make_shared<Effect>();
    other->SetName("Unrelated");
    material.OnEffectUpdated(other);
    EXPECT_FALSE(material.IsDirty());

    // The new Effect object shares only its name with the one in use, so the match is made by name
    // and not by address. The link to the old effect's variable must be cleared, but the value 1
    // stays for the next Apply to use.
    auto reloaded = std::make_shared<Effect>();
    reloaded->SetName("BasicPlain");
    material.OnEffectUpdated(reloaded);
    EXPECT_TRUE(material.IsDirty());
    EXPECT_FALSE(material.GetVariables().at("Tint").variable);
    EXPECT_EQ(material.GetVariables().at("Tint").value, 1u);
}

// Scene packs are outside input: broken metadata must not stop the material.
TEST_F(MaterialDataTest, BrokenMetadataIsReportedAndTheMaterialDrawsWithItsDefaults)
{
    AddEffectFile("BasicDiffuse.xml");
    ScenePack::Material record = Record("Broken");
    AddMap(record, "Diffuse", "red.tga");
    // The JSON object is never closed, so parsing fails as a whole. The metadata is then null, as
    // for a record without any, and the mix mode named in the text has no effect.
    record.set_metadata("{\"diffuseMixMode\": \"SCREEN\",");
    std::unique_ptr<Material> material;
    ASSERT_NO_THROW(material = Build(record));
    EXPECT_TRUE(material->GetMetadata().is_null());
    EXPECT_NE(NewLogText().find("Error: metadata of material Broken is not valid JSON; ignored.\n"),
              std::string::npos);
    ASSERT_EQ(material->Apply(device, 0), S_OK);
    EXPECT_EQ(material->GetTechnique()->GetName(), "Simple");
}

} // namespace

TEST_F(MaterialDataTest, BlankMaterialHasZeroColoursAndOtherwiseTheDefaults)
{
    AddEffectFile("BasicPlain.xml");
    const std::unique_ptr<Material> blank = CreateBlankMaterial();
    const D3DMATERIAL9& colours = blank->GetD3DMaterial();
    // Alpha is zero here too, unlike in a default Material, whose ambient alpha is 1.
    for (const D3DCOLORVALUE& c : {colours.Diffuse, colours.Ambient, colours.Specular, colours.Emissive})
        EXPECT_TRUE(c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 0.0f);
    EXPECT_EQ(colours.Power, 0.0f);
    EXPECT_EQ(blank->GetUsedMapMask(), 0u);
    ASSERT_NE(blank->GetTechnique(), nullptr);
    EXPECT_EQ(blank->GetTechnique()->GetName(), "Plain");
}
