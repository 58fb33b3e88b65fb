// The built-in bump, environment-bump and colour-mix descriptions: composed with the
// values a material would hand their scripts, loaded on the reference device, with the
// technique chain a shader-model-3 card and a shader-model-1.1 card keep.
#include "Engine/Effects/EffectLoader.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Graphics/GraphicsTestDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A technique as the table expects it: its name and, per pass, 'S' for a pass that
// draws with shaders and 'F' for a fixed-function pass.
struct TechniqueShape {
    std::string name;
    std::string passes;
};

struct Description {
    const char* file;
    const char* name;
    std::vector<TechniqueShape> techniques;
    // The techniques left, in order, on a card with shader model 1.1.
    std::vector<std::string> shaderModel11;
    // What the Lua blocks read; empty for a plain description.
    std::set<std::string> scriptVariables;
};

const std::vector<Description>& Descriptions()
{
    static const std::vector<Description> table = {
        {"DIFFUSEBUMP.XML",
         "BasicDiffuseBumpOmni",
         {{"OmniPass", "S"}, {"Diffuse", "F"}},
         {"OmniPass", "Diffuse"},
         {"DiffuseTexCoordIndex", "BumpTexCoordIndex", "SpecularPow"}},
        {"DIFFUSEBUMPLIGHT.XML",
         "BasicDiffuseBumpLightmapOmni",
         {{"OmniPass", "S"}, {"DiffuseLightmap", "F"}},
         {"OmniPass", "DiffuseLightmap"},
         {"DiffuseTexCoordIndex", "BumpTexCoordIndex", "LightTexCoordIndex", "SpecularPow"}},
        {"DIFFUSEBUMPSPECULAR.XML",
         "BasicDiffuseBumpSpecularOmni",
         {{"OmniPass", "S"}, {"Diffuse", "F"}},
         {"Diffuse"},
         {}},
        {"DIFFUSEENVIRONMENTBUMP.XML",
         "BasicDiffuseEnvironmentBump",
         {{"ComplexTechnique", "FS"}},
         {"ComplexTechnique"},
         {"BumpTexCoordIndex"}},
        {"DIFFUSEENVIRONMENTBUMPFRENSEL.XML",
         "BasicDiffuseEnvironmentBumpFrensel",
         {{"First", "FS"}},
         {"First"},
         {"BumpTexCoordIndex"}},
        {"DIFFUSEENVIRONMENTSPECULARBUMP.XML",
         "BasicDiffuseEnvironmentSpecularBump",
         {{"First", "FSS"}},
         {"First"},
         {"BumpTexCoordIndex"}},
        {"DIFFUSELIGHTENVIRONMENTBUMPFRENSEL.XML",
         "BasicDiffuseLightEnvironmentBumpFrensel",
         {{"First", "FS"}},
         {"First"},
         {"BumpTexCoordIndex"}},
        {"DIFFUSELIGHTSPECULARENVIRONMENTBUMPFRENSEL.XML",
         "BasicDiffuseLightSpecularEnvironmentBumpFrensel",
         {{"Pixel shader 1.4", "FS"}, {"Pixel shader 1.1", "FSS"}, {"Without shaders", "FF"}},
         {"Pixel shader 1.1", "Without shaders"},
         {"BumpTexCoordIndex"}},
        {"DIFFUSEREFRACTIONBUMP.XML",
         "BasicDiffuseRefractionBump",
         {{"Bump14", "S"}, {"Bump11", "S"}, {"NoBump", "F"}, {"NoCubeTex", "F"}, {"Wrecking", "F"}},
         {"Bump11", "NoBump", "NoCubeTex", "Wrecking"},
         {}},
        {"DIFFUSESPECBUMP.XML",
         "BasicDiffuseSpecBump",
         {{"Bump14", "S"}, {"Bump11", "FS"}, {"NoBump", "F"}, {"NoCubeTex", "F"}},
         {"Bump11", "NoBump", "NoCubeTex"},
         {}},
        {"MATDIFFMIX_DIFFUSE.XML",
         "MatDiffMix_Diffuse",
         {{"First", "S"}},
         {},
         {"DiffuseTexCoordIndex", "MatDiffMixType"}},
        {"MATDIFFMIX_DIFFUSEALPHALIGHT.XML",
         "MatDiffMix_DiffuseAlphaLight",
         {{"First", "S"}},
         {},
         {"DiffuseTexCoordIndex", "LightTexCoordIndex", "MatDiffMixType"}},
        {"MATDIFFMIX_DIFFUSELIGHT.XML",
         "MatDiffMix_DiffuseLight",
         {{"First", "S"}},
         {},
         {"DiffuseTexCoordIndex", "LightTexCoordIndex", "MatDiffMixType"}},
        {"MATDIFFMIX_TWODIFFUSEALPHALIGHT.XML",
         "MatDiffMix_TwoDiffuseAlphaLight",
         {{"First", "S"}},
         {},
         {"DiffuseTexCoordIndex", "LightTexCoordIndex", "MatDiffMixType", "MatDiffMixIndex"}},
        {"MATDIFFMIX_TWODIFFUSELIGHTNORMALZMASK.XML",
         "MatDiffMix_TwoDiffuseLightNormalZMask",
         {{"ComplexTechnique", "S"}},
         {},
         {"DiffuseTexCoordIndex", "LightTexCoordIndex", "MatDiffMixType", "MatDiffMixIndex"}},
    };
    return table;
}

// Values a material may hold for the script variables: texture coordinate sets 0 to 2
// in several combinations, specular powers at both ends of the range and unset, every
// colour-mix mode and both mix indices.
const std::vector<std::map<std::string, uint32_t>>& ValueSets()
{
    static const std::vector<std::map<std::string, uint32_t>> sets = {
        {{"DiffuseTexCoordIndex", 0}, {"BumpTexCoordIndex", 0}, {"LightTexCoordIndex", 1}, {"SpecularPow", 3},
         {"MatDiffMixType", 1}, {"MatDiffMixIndex", 0}},
        {{"DiffuseTexCoordIndex", 1}, {"BumpTexCoordIndex", 0}, {"LightTexCoordIndex", 0}, {"SpecularPow", 10},
         {"MatDiffMixType", 2}, {"MatDiffMixIndex", 1}},
        {{"DiffuseTexCoordIndex", 0}, {"BumpTexCoordIndex", 2}, {"LightTexCoordIndex", 1}, {"SpecularPow", 0},
         {"MatDiffMixType", 3}, {"MatDiffMixIndex", 0}},
        {{"DiffuseTexCoordIndex", 2}, {"BumpTexCoordIndex", 1}, {"LightTexCoordIndex", 0}, {"SpecularPow", 8},
         {"MatDiffMixType", 4}, {"MatDiffMixIndex", 1}},
        {{"DiffuseTexCoordIndex", 1}, {"BumpTexCoordIndex", 1}, {"LightTexCoordIndex", 2}, {"SpecularPow", 5},
         {"MatDiffMixType", 5}, {"MatDiffMixIndex", 0}},
        {{"DiffuseTexCoordIndex", 0}, {"BumpTexCoordIndex", 0}, {"LightTexCoordIndex", 0}, {"SpecularPow", 3},
         {"MatDiffMixType", 0}, {"MatDiffMixIndex", 0}},
    };
    return sets;
}

std::string Describe(const std::map<std::string, uint32_t>& values)
{
    std::string text;
    for (const auto& [name, value] : values)
        text += name + "=" + std::to_string(value) + " ";
    return text;
}

class BuiltInMetaEffectTest : public GraphicsTest::DeviceLayerTest {
protected:
    void TearDown() override
    {
        EffectManager::DestroyInstance();
        GraphicsTest::DeviceLayerTest::TearDown();
    }

    // The description as the effect manager reads it from the main storage.
    static std::shared_ptr<Effect> Source(const Description& row)
    {
        return EffectManager::GetInstance(Storage::GetMainStorage())->LoadEffect(row.file);
    }

    // Runs the scripts of a copy of the source the way a material does: first with
    // nothing known, then with every name the scripts asked for bound to its value.
    // Returns the composed text; names the scripts read are added to `read`.
    static std::string Compose(const Effect& source, const std::map<std::string, uint32_t>& values,
                               std::set<std::string>& read)
    {
        Effect copy = source;
        std::map<std::string, uint32_t> cells;
        MetaVariableSet set;
        std::string composed;
        for (int run = 0; run < 3; ++run) {
            std::set<std::string> newNames;
            copy.GetMetaText().Update(set, newNames, composed);
            if (newNames.empty())
                break;
            for (const std::string& name : newNames) {
                read.insert(name);
                const auto value = values.find(name);
                cells[name] = value != values.end() ? value->second : 0;
                set[name] = &cells[name];
            }
        }
        return composed;
    }

    // Loads the text; the loader's messages land in `messages`.
    static Effect Load(const std::string& text, std::vector<std::string>& messages)
    {
        Effect effect;
        EffectLoader loader;
        loader.Load(text.data(), text.size(), effect);
        messages = loader.GetMessages();
        return effect;
    }

    // Every text the description yields: the composition for each value set, or the
    // plain text once.
    static std::vector<std::pair<std::string, std::string>> Texts(const Description& row)
    {
        const std::shared_ptr<Effect> source = Source(row);
        std::vector<std::pair<std::string, std::string>> texts;
        if (!source->IsMeta()) {
            texts.emplace_back("plain", source->GetMetaText().GetSourceText());
            return texts;
        }
        for (const auto& values : ValueSets()) {
            std::set<std::string> read;
            texts.emplace_back(Describe(values), Compose(*source, values, read));
        }
        return texts;
    }

    static std::vector<std::string> TechniqueNames(const Effect& effect)
    {
        std::vector<std::string> names;
        for (int i = 0; i < effect.GetTechniqueCount(); ++i)
            names.push_back(effect.GetTechnique(i).GetName());
        return names;
    }

    static std::string PassShapes(const Technique& technique)
    {
        std::string shapes;
        for (int i = 0; i < technique.GetPassCount(); ++i) {
            const Pass& pass = technique.GetPass(i);
            const bool vertex = !pass.GetVertexShaders().empty();
            const bool pixel = !pass.GetPixelShaders().empty();
            shapes += vertex && pixel ? 'S' : !vertex && !pixel ? 'F' : '?';
        }
        return shapes;
    }
};

TEST_F(BuiltInMetaEffectTest, HeaderNamesTheEffectAndScriptsReadOnlyTheMaterialsVariables)
{
    for (const Description& row : Descriptions()) {
        const std::shared_ptr<Effect> source = Source(row);
        ASSERT_TRUE(source) << row.file;
        EXPECT_EQ(source->GetName(), row.name) << row.file;
        EXPECT_EQ(source->IsMeta(), !row.scriptVariables.empty()) << row.file;
        if (!source->IsMeta())
            continue;
        std::set<std::string> read;
        Compose(*source, ValueSets().front(), read);
        EXPECT_EQ(read, row.scriptVariables) << row.file;
    }
}

TEST_F(BuiltInMetaEffectTest, EveryCompositionLoadsEveryTechniqueWithoutMessages)
{
    for (const Description& row : Descriptions()) {
        for (const auto& [values, text] : Texts(row)) {
            std::vector<std::string> messages;
            const Effect effect = Load(text, messages);
            std::string all;
            for (const std::string& message : messages)
                all += message + "|";
            EXPECT_EQ(all, "") << row.file << " " << values;
            EXPECT_EQ(effect.GetName(), row.name) << row.file;
            std::vector<std::string> expected;
            for (const TechniqueShape& technique : row.techniques)
                expected.push_back(technique.name);
            ASSERT_EQ(TechniqueNames(effect), expected) << row.file << " " << values;
            for (int i = 0; i < effect.GetTechniqueCount(); ++i)
                EXPECT_EQ(PassShapes(effect.GetTechnique(i)), row.techniques[i].passes)
                    << row.file << " " << row.techniques[i].name << " " << values;
        }
    }
}

class BuiltInMetaEffectShaderModel11Test : public BuiltInMetaEffectTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        for (auto& adapter : config.adapters) {
            adapter.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
            adapter.caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
        }
    }
};

TEST_F(BuiltInMetaEffectShaderModel11Test, OnlyTechniquesTheCardRunsRemainInTheirOrder)
{
    for (const Description& row : Descriptions()) {
        for (const auto& [values, text] : Texts(row)) {
            std::vector<std::string> messages;
            const Effect effect = Load(text, messages);
            EXPECT_EQ(TechniqueNames(effect), row.shaderModel11) << row.file << " " << values;
            // The only complaints are the refused shaders of the dropped techniques.
            const size_t dropped = row.techniques.size() - row.shaderModel11.size();
            EXPECT_EQ(messages.size(), dropped) << row.file << " " << values;
            for (const std::string& message : messages)
                EXPECT_NE(message.find(": Failed to create "), std::string::npos) << row.file << " " << message;
        }
    }
}

TEST_F(BuiltInMetaEffectTest, SpecularBumpPicksItsPixelShaderBySpecularPower)
{
    const Description& row = Descriptions()[2];
    ASSERT_STREQ(row.file, "DIFFUSEBUMPSPECULAR.XML");
    std::vector<std::string> messages;
    Effect effect = Load(Texts(row).front().second, messages);
    ASSERT_GE(effect.GetTechniqueCount(), 1);
    const Pass& pass = effect.GetTechnique(0).GetPass(0);
    ASSERT_EQ(pass.GetPixelShaders().size(), 8u);
    const EffectVariablePtr selector = effect.GetTechnique(0).GetVariable("SpecularPow");
    for (size_t i = 0; i < pass.GetPixelShaders().size(); ++i) {
        EXPECT_EQ(pass.GetPixelShaders()[i].selectorValue, 3 + i);
        EXPECT_EQ(pass.GetPixelShaders()[i].selector, selector);
    }
    // Nothing has set the power: it starts at the lowest variant.
    EXPECT_EQ(selector->GetType(), TVDWORD);
    EXPECT_EQ(*selector->GetDWORD(), 3u);
}

} // namespace
