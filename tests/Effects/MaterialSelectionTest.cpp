// Materials: effect selection, colour mix, meta-effect composition and its cache,
// technique choice and tuning handlers.
#include "MaterialTestFixture.h"

#include "Engine/Utils/TuningControl/TuningControl.h"
#include "support/TestSandbox.h"

#include <filesystem>

using MaterialTest::MaterialFixture;

namespace {

class MaterialSelectionTest : public MaterialFixture {
protected:
    // Builds a material with one diffuse map and the given metadata. The JSON is passed on as raw
    // text, so a test can give values of the wrong type.
    std::unique_ptr<Material> MixMaterial(const std::string& name, const std::string& metadata)
    {
        ScenePack::Material record = Record(name);
        AddMap(record, "Diffuse", "red.tga");
        record.set_metadata(metadata);
        return Build(record);
    }
};

// Patterns come from scene data: one that is no valid expression must not end the draw.
TEST_F(MaterialSelectionTest, MalformedPatternIsLoggedOnceAndDrawingGoesOn)
{
    AddEffectFile("BasicDiffuse.xml");
    auto broken = DiffuseMaterial("Broken");
    // The bracket is never closed, which makes this an invalid regular expression.
    broken->SetEffectPattern("Tree[");
    auto plain = DiffuseMaterial("Plain");
    // The broken material goes first in each frame, so the plain one shows that a failed selection
    // does not disturb the next draw.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(broken->Apply(device, 0), E_FAIL);
        // Marks the material for another selection in the next frame. Without it, a single log
        // message would not show that repeats of the same bad pattern are kept quiet.
        broken->MarkDirty();
        EXPECT_EQ(plain->Apply(device, 0), S_OK);
    }
    const std::string log = NewLogText();
    const std::string message = "EffectManager: invalid effect name pattern \"Tree[\"";
    const size_t first = log.find(message);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching on from just past the first hit proves there is no second message in three frames.
    EXPECT_EQ(log.find(message, first + 1), std::string::npos);
    EXPECT_NE(log.find("Broken: FAILED to find suitable effect \"Tree[\" with maps: Diffuse\n"),
              std::string::npos);
}

// Scripts log through PrintToLog under the file being composed and the block's index.
TEST_F(MaterialSelectionTest, PrintToLogNamesTheComposedFileAndBlock)
{
    // The two script blocks are counted from 0 in document order: the empty print is block 0 and
    // the one in the pass is block 1, hence "logging.xml(1)". The number 2 is logged as text on a
    // line of its own.
    AddEffect("logging.xml", "<Effect><Name>Logging</Name><Condition><Texture>Diffuse</Texture></Condition>"
                             "<lua>print('')</lua><Technique><Name>T</Name><Pass>"
                             "<lua>PrintToLog('m', 2)</lua></Pass></Technique></Effect>");
    auto material = DiffuseMaterial();
    material->SetEffectPattern("Logging");
    ASSERT_EQ(material->Apply(device, 0), S_OK);
    const std::string log = NewLogText();
    // One line per argument.
    for (const std::string line : {"logging.xml(1) - m \n", "logging.xml(1) - 2 \n"}) {
        const size_t first = log.find(line);
        ASSERT_NE(first, std::string::npos) << log;
        // A second hit would mean that the script's output was logged twice for one Apply.
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << line;
    }
}

TEST_F(MaterialSelectionTest, MissingEffectIsReportedWithTheMapsAndLeavesTheMaterialUnready)
{
    // The effect is there and its name matches the pattern, so the failure comes from its map
    // condition and not from an empty effect list.
    AddEffectFile("BasicDiffuse.xml");
    ScenePack::Material record = Record("Twice");
    AddMap(record, "Diffuse", "red.tga");
    AddMap(record, "DiffuseAlpha", "mask.tga");
    auto material = Build(record);
    // Asking for the pass count is enough to trigger the selection; the failure then shows as zero
    // passes, a null technique and E_FAIL from Apply.
    EXPECT_EQ(material->GetPassCount(), 0);
    EXPECT_EQ(material->GetTechnique(), nullptr);
    EXPECT_EQ(material->Apply(device, 0), E_FAIL);
    // Slots 0 and 7 are both "Diffuse": an effect that needs one diffuse map does not fit.
    EXPECT_NE(
        NewLogText().find("Twice: FAILED to find suitable effect \"Basic.*\" with maps: Diffuse Diffuse\n"),
        std::string::npos);
}

TEST_F(MaterialSelectionTest, ColourMixModesSelectTheMixEffectWithTheirValues)
{
    AddEffectFile("BasicDiffuse.xml");
    AddEffectFile("MatDiffMixDiffuse.xml");
    struct Case {
        const char* metadata;
        const char* technique;
        const char* logged;
    };
    // The technique name spells out the values used, as Mix<mode>_<index>. SCREEN gives 5, ADD 3,
    // OVERLAY 2 and COLOR 4, and an unknown mode falls back to 1. The index is 0 when absent, true
    // counts as 1 and 3.9 is cut to 3. A bad index is logged and becomes 0 but leaves the mode
    // alone, so SCREEN with null still gives Mix5_0.
    const Case cases[] = {
        {R"({"diffuseMixMode":"SCREEN"})", "Mix5_0", nullptr},
        {R"({"diffuseMixMode":"ADD","diffuseMixIndex":2})", "Mix3_2", nullptr},
        {R"({"diffuseMixMode":"OVERLAY","diffuseMixIndex":true})", "Mix2_1", nullptr},
        {R"({"diffuseMixMode":"COLOR","diffuseMixIndex":3.9})", "Mix4_3", nullptr},
        {R"({"diffuseMixMode":"screen"})", "Mix1_0",
         "Error: Unknown color mix mode: screen in material M.\n"},
        {R"({"diffuseMixMode":5})", "Mix1_0", "Error: Unknown color mix mode: 5 in material M.\n"},
        {R"({"diffuseMixMode":"MULTIPLY","diffuseMixIndex":"2"})", "Mix1_0",
         "Error: Invalid color mix index: \"2\" in material M.\n"},
        {R"({"diffuseMixMode":"SCREEN","diffuseMixIndex":null})", "Mix5_0",
         "Error: Invalid color mix index: null in material M.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metadata);
        // Each row names its material M, so the search below starts at this offset to keep a
        // message of an earlier row from satisfying it.
        const size_t logStart = GetProgramLog().GetText().size();
        std::unique_ptr<Material> material;
        // The assertion wraps its statement in a block, so the pointer has to be declared outside
        // to live on. Bad metadata must be logged, not thrown.
        ASSERT_NO_THROW(material = MixMaterial("M", c.metadata));
        Technique* technique = nullptr;
        ASSERT_NO_THROW(technique = material->GetTechnique());
        ASSERT_NE(technique, nullptr);
        EXPECT_EQ(technique->GetName(), c.technique);
        // Holds for the faulty rows too: a mode that is not recognised still selects the mix
        // effect and not BasicDiffuse.
        EXPECT_EQ(material->GetEffect().GetPattern(), "MatDiffMix.*");
        if (c.logged != nullptr) {
            EXPECT_NE(GetProgramLog().GetText().find(c.logged, logStart), std::string::npos);
        }
    }
}

TEST_F(MaterialSelectionTest, MaterialsWithEqualMetaValuesShareOneCompiledEffect)
{
    AddEffectFile("MatDiffMixDiffuse.xml");
    EffectManager* effects = EffectManager::PeekInstance();
    auto first = MixMaterial("A", R"({"diffuseMixMode":"SCREEN"})");
    auto second = MixMaterial("B", R"({"diffuseMixMode":"SCREEN"})");
    // Composition happens on demand, so both techniques must be requested before the count means
    // anything.
    ASSERT_NE(first->GetTechnique(), nullptr);
    ASSERT_NE(second->GetTechnique(), nullptr);
    // Same effect file and same values give the same key, so the second material finds the first
    // one's entry.
    EXPECT_EQ(effects->GetCompiledMetaEffectCount(), 1u);
    EXPECT_NE(first->GetTechnique(), second->GetTechnique()); // each keeps its own copy
    auto third = MixMaterial("C", R"({"diffuseMixMode":"ADD"})");
    ASSERT_NE(third->GetTechnique(), nullptr);
    // ADD changes one value and therefore the key, which adds a second entry and leaves the first
    // in place.
    EXPECT_EQ(effects->GetCompiledMetaEffectCount(), 2u);
    EXPECT_EQ(third->GetTechnique()->GetName(), "Mix3_0");
}

TEST_F(MaterialSelectionTest, ScriptsRunUntilTheyReadNoNewNameAndOnlyBoundNamesKeyTheCache)
{
    AddEffectFile("MetaReadTwo.xml");
    auto material = DiffuseMaterial();
    material->SetEffectPattern("MetaReadTwo");
    ASSERT_NE(material->GetTechnique(), nullptr);
    // X and Y read 0 (no value bound yet); the texture-coordinate set is the map's.
    EXPECT_EQ(material->GetTechnique()->GetName(), "T0_0");
    const MetaVariableSet& bindings = material->GetMetaBindings();
    ASSERT_EQ(bindings.size(), 3u);
    // A null entry records that the script read the name while no value was bound to it. The name
    // is present in the set, but its value reads as 0.
    EXPECT_EQ(bindings.at("X"), nullptr);
    EXPECT_EQ(bindings.at("Y"), nullptr);
    EXPECT_NE(bindings.at("DiffuseTexCoordIndex"), nullptr);
    EXPECT_TRUE(material->GetVariables().at("X").usedByMeta);
    EXPECT_EQ(material->GetEffect().GetTexCoordIndices().count(kSlotDiffuse), 1u);

    // A read variable gets a cell of its own, so its value now composes.
    material->SetVariable("X", 4);
    EXPECT_TRUE(material->IsDirty());
    ASSERT_NE(material->GetTechnique(), nullptr);
    // The number after T follows X, and the last one follows the texture-coordinate index, still 0
    // here.
    EXPECT_EQ(material->GetTechnique()->GetName(), "T4_0");
    EXPECT_NE(material->GetMetaBindings().at("X"), nullptr);
    EXPECT_EQ(material->GetMetaBindings().at("Y"), nullptr);
    // Y was read but has no value, so it is absent from the key. The lookup has to succeed with
    // just the two bound names.
    EXPECT_EQ(EffectManager::PeekInstance()->FindCompiledMetaEffect(
                  "MetaReadTwo.xml", {{"DiffuseTexCoordIndex", 0}, {"X", 4}}) != nullptr,
              true);
}

TEST_F(MaterialSelectionTest, ChangedTexCoordIndexRecomposesAtTheNextApply)
{
    AddEffectFile("MetaReadTwo.xml");
    ScenePack::Material record = Record("M");
    AddMap(record, "Diffuse", "red.tga");
    // Starts the map on set 1, which the composed name shows as T0_1.
    record.mutable_texturemap(0)->set_texcoordchannel(1);
    auto material = Build(record);
    material->SetEffectPattern("MetaReadTwo");
    ASSERT_NE(material->GetTechnique(), nullptr);
    EXPECT_EQ(material->GetTechnique()->GetName(), "T0_1");

    // The index is changed on the map itself and not through the material, so the material finds
    // out during its next Apply.
    material->GetEffect().GetDiffuseMap().ResetTexCoordIndex();
    // The pass that sees the change still draws with the old composition...
    ASSERT_EQ(material->Apply(device, 0), S_OK);
    // The first Apply succeeds and leaves the material dirty, and that flag is what makes the
    // second one compose again.
    EXPECT_TRUE(material->IsDirty());
    // ...and the next one with the new index.
    ASSERT_EQ(material->Apply(device, 0), S_OK);
    EXPECT_EQ(material->GetTechnique()->GetName(), "T0_0");
}

TEST_F(MaterialSelectionTest, ScriptsThatKeepAskingForNamesStopAtTheCap)
{
    AddEffectFile("MetaReadMany.xml");
    AddEffectFile("MetaChain.xml");
    auto material = DiffuseMaterial("Chain");
    material->SetEffectPattern("MetaReadMany");
    ASSERT_NE(material->GetTechnique(), nullptr);
    // Forty values are more than the 16 runs allowed, so the chain ends at the cap and not because
    // it meets a name without a value.
    for (int i = 0; i < 40; ++i)
        material->SetVariable("V" + std::to_string(i), 1);
    // Every run of this script finds one more bound name and asks for the next.
    material->SetEffectPattern("MetaChain");
    Technique* technique = nullptr;
    // Reaching the cap is logged but is not a failure: nothing is thrown and the material still
    // gets a technique.
    ASSERT_NO_THROW(technique = material->GetTechnique());
    ASSERT_NE(technique, nullptr);
    // The first run starts with no names bound and each later run has one more, so the sixteenth
    // works with 15. The name it asks for in turn is not added to the bindings.
    EXPECT_EQ(technique->GetName(), "Chain15"); // the composition of the last run
    EXPECT_EQ(material->GetMetaBindings().size(), 15u);
    EXPECT_NE(NewLogText().find("Error: meta effect MetaChain of material Chain still reads new variables "
                                "after 16 runs; the last composition is kept.\n"),
              std::string::npos);
}

TEST_F(MaterialSelectionTest, DumpWritesTheComposedTextUnderASafeName)
{
    // Dots, slashes, backslashes and colons each become one underscore, so the six characters of
    // "..\\..\\" turn into six underscores and the name can't lead out of the folder.
    const std::pair<const char*, const char*> names[] = {
        {"Water", "CompiledMetaEffects\\Water.xml"},
        {"..\\..\\evil", "CompiledMetaEffects\\______evil.xml"},
        {"a/b:c", "CompiledMetaEffects\\a_b_c.xml"},
    };
    for (const auto& [name, file] : names)
        EXPECT_EQ(GetCompiledMetaEffectFileName(name), file) << name;

    AddEffect("water.xml", "<Effect><Name>Water</Name><Condition><Texture>Diffuse</Texture></Condition>"
                           "<Technique><Name>W<lua>print(1+1)</lua></Name><Pass/></Technique></Effect>");
    TestSupport::TempDir folder;
    // The dump goes to a path relative to the current directory, which is shared by the whole
    // process. The old one is saved here and restored before any check on the written file.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    SetCompiledMetaEffectsDump(true);
    auto material = DiffuseMaterial();
    material->SetEffectPattern("Water");
    // Called for its side effect: it makes the material select and compose its effect, which
    // writes the dump.
    material->GetPassCount();
    std::filesystem::current_path(previous);
    // The lambda limits the life of the stream, so the file is closed again before the temporary
    // folder goes out of scope.
    const std::string written = [&] {
        std::ifstream file(folder.Path() / "CompiledMetaEffects" / "Water.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }();
    // The script's output 2 stands where the lua element was, which shows that the dump holds the
    // composed text and not the source.
    EXPECT_NE(written.find("<Name>W2</Name>"), std::string::npos) << written;
}

TEST_F(MaterialSelectionTest, SelectTechniqueSwitchesOnceByName)
{
    AddEffectFile("BasicDiffuse.xml");
    auto material = DiffuseMaterial();
    EXPECT_FALSE(material->SelectTechnique("Second")); // nothing selected yet
    ASSERT_NE(material->GetTechnique(), nullptr);
    // The result says whether the technique changed: true for a real switch, false when it is
    // already current or when no technique has that name.
    EXPECT_TRUE(material->SelectTechnique("Second"));
    EXPECT_EQ(material->GetTechnique()->GetName(), "Second");
    EXPECT_FALSE(material->SelectTechnique("Second"));
    EXPECT_FALSE(material->SelectTechnique("Missing"));
    EXPECT_TRUE(material->SelectTechnique("Simple"));
    EXPECT_EQ(material->GetTechnique()->GetName(), "Simple");
}

TEST_F(MaterialSelectionTest, EffectWithoutTechniqueIsReportedAndNeverReady)
{
    AddEffectFile("AmbientEmpty.xml");
    auto material = DiffuseMaterial();
    material->SetEffectPattern("AmbientEmpty");
    // The effect itself is found, and the failure comes one step later, when it offers no
    // technique to use.
    EXPECT_EQ(material->GetPassCount(), 0);
    EXPECT_NE(NewLogText().find("Can't find valid technique in selected effect AmbientEmpty\n"),
              std::string::npos);
    // The early exit must not leave a state-save level open on the manager, or later restores
    // would no longer pair up with their saves.
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
}

TEST_F(MaterialSelectionTest, TuningHandlersWriteIntoTheCurrentTechnique)
{
    // The empty condition lets the effect fit a material without maps, and its name matches the
    // "Basic.*" pattern. ParamX ties the tuning name GlowX to the x component of the variable
    // Glow.
    AddEffect("tuned.xml", "<Effect><Name>BasicTuned</Name><Condition/><Technique><Name>T</Name><Pass>"
                           "<PixelShaderConstant Register='0' Type='Float4' Value='Variable:Glow' "
                           "ParamX='GlowX'/></Pass></Technique></Effect>");
    Material material;
    // Declared after the material, so it is destroyed first and its handlers do not outlive the
    // material they write to.
    TuningControl control;
    // Bound before any technique is selected, yet a later change has to reach the technique chosen
    // afterwards.
    material.BindTuningParameters(control, "Scene.Materials.M.");
    ASSERT_NE(material.GetTechnique(), nullptr);
    EffectVariable& glow = *material.GetTechnique()->GetVariable("Glow");
    // The full name is the prefix given at binding followed by the ParamX name. The value 0.75 is
    // exact in binary, so the check needs no tolerance.
    control.NotifyChange("Scene.Materials.M.GlowX", 0.75f);
    EXPECT_EQ(glow.GetVector()->x, 0.75f);
}

} // namespace
