// Shared set-up of the tests of the built-in effect descriptions: the table of the 38
// descriptions, a reference device with default or shader-model-1.1 capabilities, the
// effect manager over the main storage, and helpers that load one description (or
// compose a meta description with a variable set, as a material does) while keeping
// the loader's messages and what the program log received.
#pragma once

#include "support/GraphicsTestDevice.h"

#include "Effects/EffectLoader.h"
#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/MetaVariableSet.h"
#include "Engine/Utils/Storage/IStorageFile.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Platform/D3D9/D3D9Config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace BuiltInEffectsTest {

// One built-in description: its resource, effect name, required maps in document
// order, technique names in order and whether it holds Lua blocks.
struct BuiltInEffect {
    const char* resource;
    const char* name;
    std::vector<std::string> maps;
    std::vector<std::string> techniques;
    bool meta;
};

inline const std::vector<BuiltInEffect>& BuiltInEffects()
{
    static const std::vector<BuiltInEffect> table = {
        {"ALPHAPROJECTION.XML", "BasicAlphaProjection", {"Alpha", "Projection"}, {"First"}, false},
        {"BUMPENVIRONMENT.XML", "EnvironmentBump", {"Bump", "Environment"}, {"First"}, false},
        {"DIFFUSE.XML", "BasicDiffuse", {"Diffuse"}, {"Simple"}, false},
        {"DIFFUSEALPHA.XML", "BasicDiffuseAlpha", {"Diffuse", "Alpha"}, {"Simple"}, false},
        {"DIFFUSEALPHALIGHT.XML",
         "BasicDiffuseAlphaLight",
         {"Diffuse", "Light", "Alpha"},
         {"First", "Without lightmap"},
         false},
        {"DIFFUSEBUMP.XML", "BasicDiffuseBumpOmni", {"Diffuse", "Bump"}, {"OmniPass", "Diffuse"}, true},
        {"DIFFUSEBUMPLIGHT.XML",
         "BasicDiffuseBumpLightmapOmni",
         {"Diffuse", "Bump", "Light"},
         {"OmniPass", "DiffuseLightmap"},
         true},
        {"DIFFUSEBUMPPROJECTION.XML",
         "BasicDiffuseBumpProjection",
         {"Diffuse", "Bump", "Projection"},
         {"First"},
         false},
        {"DIFFUSEBUMPSPECULAR.XML",
         "BasicDiffuseBumpSpecularOmni",
         {"Diffuse", "Bump", "EnvironmentAlpha"},
         {"OmniPass", "Diffuse"},
         false},
        {"DIFFUSEENVIRONMENT.XML", "BasicDiffuseEnvironment", {"Diffuse", "Environment"}, {"First"}, false},
        {"DIFFUSEENVIRONMENTALPHA.XML",
         "BasicDiffuseEnvironmentAlpha",
         {"Diffuse", "Environment", "EnvironmentAlpha"},
         {"First", "Second"},
         false},
        {"DIFFUSEENVIRONMENTBUMP.XML",
         "BasicDiffuseEnvironmentBump",
         {"Bump", "Environment", "Diffuse"},
         {"ComplexTechnique"},
         true},
        {"DIFFUSEENVIRONMENTBUMPFRENSEL.XML",
         "BasicDiffuseEnvironmentBumpFrensel",
         {"Bump", "Environment", "Diffuse"},
         {"First"},
         true},
        {"DIFFUSEENVIRONMENTSPECULAR.XML",
         "BasicDiffuseEnvironmentSpecular",
         {"Diffuse", "Environment", "Specular"},
         {"First"},
         false},
        {"DIFFUSEENVIRONMENTSPECULARBUMP.XML",
         "BasicDiffuseEnvironmentSpecularBump",
         {"Bump", "Environment", "Specular", "Diffuse"},
         {"First"},
         true},
        {"DIFFUSEENVIRONMENTSPECULARBUMPALPHA.XML",
         "BasicDiffuseEnvironmentSpecularBumpAlpha",
         {"Bump", "Environment", "EnvironmentAlpha", "Specular", "Diffuse"},
         {"ComplexTechnique"},
         false},
        {"DIFFUSEENVIRONMENTSPECULARBUMPALPHAMOD.XML",
         "BasicDiffuseEnvironmentSpecularBumpAlphaMod",
         {"Bump", "Environment", "EnvironmentAlpha", "Specular", "Diffuse"},
         {"ComplexTechnique"},
         false},
        {"DIFFUSELIGHT.XML", "BasicDiffuseLight", {"Diffuse", "Light"}, {"First"}, false},
        {"DIFFUSELIGHTENVIRONMENT.XML",
         "BasicDiffuseLightEnvironment",
         {"Diffuse", "Light", "Environment"},
         {"First"},
         false},
        {"DIFFUSELIGHTENVIRONMENTALPHA.XML",
         "BasicDiffuseLightEnvironmentAlpha",
         {"Diffuse", "Environment", "EnvironmentAlpha", "Light"},
         {"First", "Second"},
         false},
        {"DIFFUSELIGHTENVIRONMENTBUMPFRENSEL.XML",
         "BasicDiffuseLightEnvironmentBumpFrensel",
         {"Bump", "Environment", "Diffuse", "Light"},
         {"First"},
         true},
        {"DIFFUSELIGHTPROJECTION.XML",
         "BasicDiffuseLightProjection",
         {"Diffuse", "Light", "Projection"},
         {"First", "Second"},
         false},
        {"DIFFUSELIGHTSPECULARENVIRONMENTBUMPFRENSEL.XML",
         "BasicDiffuseLightSpecularEnvironmentBumpFrensel",
         {"Bump", "Environment", "Diffuse", "Light", "Specular"},
         {"Pixel shader 1.4", "Pixel shader 1.1", "Without shaders"},
         true},
        {"DIFFUSEPROJECTION.XML", "BasicDiffuseProjection", {"Diffuse", "Projection"}, {"First"}, false},
        {"DIFFUSEPROJECTIONENVIRONMENTALPHA.XML",
         "BasicDiffuseProjectionEnvironmentAlpha",
         {"Diffuse", "Environment", "EnvironmentAlpha", "Projection"},
         {"First", "Second"},
         false},
        {"DIFFUSEREFRACTIONBUMP.XML",
         "BasicDiffuseRefractionBump",
         {"Bump", "Projection", "Diffuse", "Environment"},
         {"Bump14", "Bump11", "NoBump", "NoCubeTex", "Wrecking"},
         false},
        {"DIFFUSESKIN.XML", "DiffuseSkin", {"Diffuse", "Alpha"}, {"First"}, false},
        {"DIFFUSESPECBUMP.XML",
         "BasicDiffuseSpecBump",
         {"Diffuse", "Bump", "Specular"},
         {"Bump14", "Bump11", "NoBump", "NoCubeTex"},
         false},
        {"EMPTY.XML", "BasicEmpty", {}, {"Simple"}, false},
        {"ENVIRONMENT.XML", "BasicEnvironment", {"Environment"}, {"First"}, false},
        {"FOGDIFFUSE.XML", "HomeFogDiffuse", {"Diffuse"}, {"Simple"}, false},
        {"MATDIFFMIX_DIFFUSE.XML", "MatDiffMix_Diffuse", {"Diffuse"}, {"First"}, true},
        {"MATDIFFMIX_DIFFUSEALPHALIGHT.XML",
         "MatDiffMix_DiffuseAlphaLight",
         {"Diffuse", "Alpha", "Light"},
         {"First"},
         true},
        {"MATDIFFMIX_DIFFUSELIGHT.XML", "MatDiffMix_DiffuseLight", {"Diffuse", "Light"}, {"First"}, true},
        {"MATDIFFMIX_TWODIFFUSEALPHALIGHT.XML",
         "MatDiffMix_TwoDiffuseAlphaLight",
         {"Diffuse", "Diffuse2", "Alpha", "Light"},
         {"First"},
         true},
        {"MATDIFFMIX_TWODIFFUSELIGHTNORMALZMASK.XML",
         "MatDiffMix_TwoDiffuseLightNormalZMask",
         {"Diffuse", "Diffuse2", "Light"},
         {"ComplexTechnique"},
         true},
        {"PROJECTION.XML", "BasicProjection", {"Projection"}, {"First"}, false},
        {"WATERDEPTH.XML", "WaterDepth", {"Depth"}, {"Depth"}, false},
    };
    return table;
}

// The row of one resource; fails the test when the table has none.
inline const BuiltInEffect& FindBuiltIn(const std::string& resource)
{
    for (const BuiltInEffect& row : BuiltInEffects())
        if (resource == row.resource)
            return row;
    ADD_FAILURE() << "no built-in description " << resource;
    static const BuiltInEffect none{"", "", {}, {}, false};
    return none;
}

// Values a material may hold for the script variables: texture coordinate sets 0 to 2
// in several combinations, specular powers at both ends of the range and unset, every
// colour-mix mode and both mix indices.
inline const std::vector<std::map<std::string, uint32_t>>& MetaValueSets()
{
    static const std::vector<std::map<std::string, uint32_t>> sets = {
        {{"DiffuseTexCoordIndex", 0},
         {"BumpTexCoordIndex", 0},
         {"LightTexCoordIndex", 1},
         {"SpecularPow", 3},
         {"MatDiffMixType", 1},
         {"MatDiffMixIndex", 0}},
        {{"DiffuseTexCoordIndex", 1},
         {"BumpTexCoordIndex", 0},
         {"LightTexCoordIndex", 0},
         {"SpecularPow", 10},
         {"MatDiffMixType", 2},
         {"MatDiffMixIndex", 1}},
        {{"DiffuseTexCoordIndex", 0},
         {"BumpTexCoordIndex", 2},
         {"LightTexCoordIndex", 1},
         {"SpecularPow", 0},
         {"MatDiffMixType", 3},
         {"MatDiffMixIndex", 0}},
        {{"DiffuseTexCoordIndex", 2},
         {"BumpTexCoordIndex", 1},
         {"LightTexCoordIndex", 0},
         {"SpecularPow", 8},
         {"MatDiffMixType", 4},
         {"MatDiffMixIndex", 1}},
        {{"DiffuseTexCoordIndex", 1},
         {"BumpTexCoordIndex", 1},
         {"LightTexCoordIndex", 2},
         {"SpecularPow", 5},
         {"MatDiffMixType", 5},
         {"MatDiffMixIndex", 0}},
        {{"DiffuseTexCoordIndex", 0},
         {"BumpTexCoordIndex", 0},
         {"LightTexCoordIndex", 0},
         {"SpecularPow", 3},
         {"MatDiffMixType", 0},
         {"MatDiffMixIndex", 0}},
    };
    return sets;
}

// Leaves only shader model 1.1 in the capabilities of every adapter.
inline void LimitToShaderModel11(Platform::ReferenceDeviceConfig& config)
{
    for (Platform::ReferenceAdapterConfig& adapter : config.adapters) {
        adapter.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
        adapter.caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
    }
}

// What loading one description gave.
struct LoadedEffect {
    Effect effect;
    std::vector<std::string> messages; // the loader's messages
    std::string text;                  // the description as loaded (composed for meta ones)
    std::string log;                   // what the program log received meanwhile
    bool meta = false;
    // Meta descriptions: the header read from the raw text before composition.
    std::string headerName;
    std::vector<std::string> headerMaps;
    // Names the blocks read that the variable set lacked (they read 0).
    std::set<std::string> unboundNames;
};

inline std::vector<std::string> TechniqueNames(const Effect& effect)
{
    std::vector<std::string> names;
    for (int i = 0; i < effect.GetTechniqueCount(); ++i)
        names.push_back(effect.GetTechnique(i).GetName());
    return names;
}

inline bool HasShaders(const Pass& pass)
{
    return !pass.GetVertexShaders().empty() || !pass.GetPixelShaders().empty();
}

inline std::string JoinMessages(const std::vector<std::string>& messages)
{
    std::string all;
    for (const std::string& message : messages)
        all += message + "|";
    return all;
}

// Device with default capabilities (shader model 3) and the effect manager over the
// main storage, which holds the embedded descriptions and Lua modules.
class BuiltInEffectTest : public GraphicsTest::DeviceLayerTest {
protected:
    void TearDown() override
    {
        EffectManager::DestroyInstance();
        DeviceLayerTest::TearDown();
    }

    static EffectManager& Manager() { return *EffectManager::GetInstance(Storage::GetMainStorage()); }

    // The effect the manager finds for the exact name and map set, or null.
    static Effect* FindListed(const std::string& name, const std::vector<std::string>& maps)
    {
        return Manager().FindEffect(maps, name);
    }

    // The bytes of one file of the main storage; empty when it does not open.
    static std::string ReadStorageFile(const std::string& name)
    {
        Storage::CMainStorage* storage = Storage::GetMainStorage();
        Storage::IStorageFile* file = storage->Open(name.c_str());
        if (file == nullptr)
            return {};
        std::string text(static_cast<size_t>(file->GetSize()), '\0');
        if (!text.empty())
            file->Read(text.data(), static_cast<int>(text.size()));
        storage->Close(file);
        return text;
    }

    // Loads a plain description as the effect manager does; a meta one is composed
    // with an empty variable set.
    LoadedEffect LoadBuiltIn(const std::string& resource) { return ComposeBuiltIn(resource, {}); }

    // Loads the description; a meta one is first composed with the given values as a
    // material composes it: runs repeat until the blocks read no new name, names the
    // set lacks read 0 and are reported in unboundNames.
    LoadedEffect ComposeBuiltIn(const std::string& resource, const std::map<std::string, uint32_t>& values)
    {
        const std::string source = ReadStorageFile(resource);
        EXPECT_FALSE(source.empty()) << resource;
        return LoadText(resource, source, values);
    }

    // The same for a description text given as it stands, recorded as read from sourceFile.
    LoadedEffect LoadText(const std::string& sourceFile, const std::string& source,
                          const std::map<std::string, uint32_t>& values)
    {
        LoadedEffect result;
        const size_t logBefore = GetProgramLog().GetText().size();
        result.text = source;
        result.effect.SetSourceFile(sourceFile);
        result.effect.GetMetaText().SetLuaState(&Manager().GetLuaState());
        result.meta = result.effect.SetMetaText(source.data(), source.size());
        if (result.meta) {
            result.headerName = result.effect.GetName();
            result.effect.GetConditionNames(result.headerMaps);
            result.text = Compose(result.effect, values, result.unboundNames);
            result.effect.ClearConditions();
            result.effect.ClearTechniques();
        }
        EffectLoader loader;
        loader.Load(result.text.data(), result.text.size(), result.effect);
        result.messages = loader.GetMessages();
        result.effect.SetMade(result.meta);
        result.log = GetProgramLog().GetText().substr(logBefore);
        return result;
    }

private:
    static std::string Compose(Effect& effect, const std::map<std::string, uint32_t>& values,
                               std::set<std::string>& unboundNames)
    {
        std::map<std::string, uint32_t> storedValues = values;
        MetaVariableSet variables;
        for (auto& [name, value] : storedValues)
            variables[name] = &value;
        std::string composed;
        for (int run = 0; run < 16; ++run) {
            std::set<std::string> newNames;
            effect.GetMetaText().Update(variables, newNames, composed);
            if (newNames.empty())
                break;
            for (const std::string& name : newNames) {
                variables[name] = nullptr;
                unboundNames.insert(name);
            }
        }
        return composed;
    }
};

// The same with a device whose capabilities offer only shader model 1.1.
class BuiltInEffectShaderModel11Test : public BuiltInEffectTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override { LimitToShaderModel11(config); }
};

} // namespace BuiltInEffectsTest
