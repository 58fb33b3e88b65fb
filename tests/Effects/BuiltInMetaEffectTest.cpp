// The built-in bump, environment-bump, refraction and colour-mix descriptions: composed
// with the values a material would hand their scripts, loaded on the reference device,
// with the technique chain a shader-model-3 card and a shader-model-1.1 card keep.
#include "BuiltInEffectTestSupport.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace BuiltInEffectsTest;

namespace {

// What the shared table does not say about a description: per technique, one letter a
// pass ('S' draws with shaders, 'F' with the fixed-function pipeline); the techniques
// left, in order, on a card with shader model 1.1; what its Lua blocks read (none for
// a plain description).
struct Shape {
    const char* resource;
    std::vector<std::string> passes;
    std::vector<std::string> shaderModel11;
    std::set<std::string> scriptVariables;
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> table = {
        {"DIFFUSEBUMP.XML",
         {"S", "F"},
         {"OmniPass", "Diffuse"},
         {"DiffuseTexCoordIndex", "BumpTexCoordIndex", "SpecularPow"}},
        {"DIFFUSEBUMPLIGHT.XML",
         {"S", "F"},
         {"OmniPass", "DiffuseLightmap"},
         {"DiffuseTexCoordIndex", "BumpTexCoordIndex", "LightTexCoordIndex", "SpecularPow"}},
        {"DIFFUSEBUMPSPECULAR.XML", {"S", "F"}, {"Diffuse"}, {}},
        {"DIFFUSEENVIRONMENTBUMP.XML", {"FS"}, {"ComplexTechnique"}, {"BumpTexCoordIndex"}},
        {"DIFFUSEENVIRONMENTBUMPFRENSEL.XML", {"FS"}, {"First"}, {"BumpTexCoordIndex"}},
        {"DIFFUSEENVIRONMENTSPECULARBUMP.XML", {"FSS"}, {"First"}, {"BumpTexCoordIndex"}},
        {"DIFFUSELIGHTENVIRONMENTBUMPFRENSEL.XML", {"FS"}, {"First"}, {"BumpTexCoordIndex"}},
        {"DIFFUSELIGHTSPECULARENVIRONMENTBUMPFRENSEL.XML",
         {"FS", "FSS", "FF"},
         {"Pixel shader 1.1", "Without shaders"},
         {"BumpTexCoordIndex"}},
        // Bump14's second pass starts with Disabled and is dropped.
        {"DIFFUSEREFRACTIONBUMP.XML",
         {"S", "S", "F", "F", "F"},
         {"Bump11", "NoBump", "NoCubeTex", "Wrecking"},
         {}},
        {"DIFFUSESPECBUMP.XML", {"S", "FS", "F", "F"}, {"Bump11", "NoBump", "NoCubeTex"}, {}},
        {"MATDIFFMIX_DIFFUSE.XML", {"S"}, {}, {"DiffuseTexCoordIndex", "MatDiffMixType"}},
        {"MATDIFFMIX_DIFFUSEALPHALIGHT.XML",
         {"S"},
         {},
         {"DiffuseTexCoordIndex", "LightTexCoordIndex", "MatDiffMixType"}},
        {"MATDIFFMIX_DIFFUSELIGHT.XML",
         {"S"},
         {},
         {"DiffuseTexCoordIndex", "LightTexCoordIndex", "MatDiffMixType"}},
        {"MATDIFFMIX_TWODIFFUSEALPHALIGHT.XML",
         {"S"},
         {},
         {"DiffuseTexCoordIndex", "LightTexCoordIndex", "MatDiffMixType", "MatDiffMixIndex"}},
        {"MATDIFFMIX_TWODIFFUSELIGHTNORMALZMASK.XML",
         {"S"},
         {},
         {"DiffuseTexCoordIndex", "LightTexCoordIndex", "MatDiffMixType", "MatDiffMixIndex"}},
    };
    return table;
}

std::string Describe(const std::map<std::string, uint32_t>& values)
{
    std::string text;
    for (const auto& [name, value] : values)
        text += name + "=" + std::to_string(value) + " ";
    return text;
}

class BuiltInMetaEffectTest : public BuiltInEffectTest {
protected:
    struct Load {
        std::string values; // the value set, as text for failure messages
        LoadedEffect loaded;
    };

    // The description loaded once per value set when it is meta, else once.
    std::vector<Load> LoadAll(const Shape& shape)
    {
        std::vector<Load> loads;
        if (shape.scriptVariables.empty()) {
            loads.push_back({"plain", LoadBuiltIn(shape.resource)});
            return loads;
        }
        for (const auto& values : MetaValueSets())
            loads.push_back({Describe(values), ComposeBuiltIn(shape.resource, values)});
        return loads;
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

TEST_F(BuiltInMetaEffectTest, ScriptsReadExactlyTheVariablesAMaterialBindsForThem)
{
    for (const Shape& shape : Shapes()) {
        const LoadedEffect loaded = LoadBuiltIn(shape.resource);
        EXPECT_EQ(loaded.meta, !shape.scriptVariables.empty()) << shape.resource;
        EXPECT_EQ(loaded.unboundNames, shape.scriptVariables) << shape.resource;
        if (loaded.meta) {
            EXPECT_EQ(loaded.headerName, FindBuiltIn(shape.resource).name) << shape.resource;
            EXPECT_EQ(loaded.headerMaps, FindBuiltIn(shape.resource).maps) << shape.resource;
        }
    }
}

TEST_F(BuiltInMetaEffectTest, EveryCompositionKeepsEveryTechniqueWithoutMessages)
{
    for (const Shape& shape : Shapes()) {
        const BuiltInEffect& row = FindBuiltIn(shape.resource);
        ASSERT_EQ(shape.passes.size(), row.techniques.size()) << shape.resource;
        for (const Load& load : LoadAll(shape)) {
            const Effect& effect = load.loaded.effect;
            EXPECT_EQ(JoinMessages(load.loaded.messages), "") << shape.resource << " " << load.values;
            EXPECT_EQ(load.loaded.log, "") << shape.resource << " " << load.values;
            EXPECT_EQ(effect.GetName(), row.name) << shape.resource;
            ASSERT_EQ(TechniqueNames(effect), row.techniques) << shape.resource << " " << load.values;
            for (int i = 0; i < effect.GetTechniqueCount(); ++i)
                EXPECT_EQ(PassShapes(effect.GetTechnique(i)), shape.passes[i])
                    << shape.resource << " " << row.techniques[i] << " " << load.values;
        }
    }
}

class BuiltInMetaEffectShaderModel11Test : public BuiltInMetaEffectTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override { LimitToShaderModel11(config); }
};

TEST_F(BuiltInMetaEffectShaderModel11Test, OnlyTechniquesTheCardRunsRemainInTheirOrder)
{
    for (const Shape& shape : Shapes()) {
        const size_t dropped = FindBuiltIn(shape.resource).techniques.size() - shape.shaderModel11.size();
        for (const Load& load : LoadAll(shape)) {
            EXPECT_EQ(TechniqueNames(load.loaded.effect), shape.shaderModel11)
                << shape.resource << " " << load.values;
            // The only complaints are the refused shaders of the dropped techniques.
            EXPECT_EQ(load.loaded.messages.size(), dropped) << shape.resource << " " << load.values;
            for (const std::string& message : load.loaded.messages)
                EXPECT_NE(message.find(": Failed to create "), std::string::npos)
                    << shape.resource << " " << message;
        }
    }
}

TEST_F(BuiltInMetaEffectTest, SpecularBumpPicksItsPixelShaderBySpecularPower)
{
    LoadedEffect loaded = LoadBuiltIn("DIFFUSEBUMPSPECULAR.XML");
    ASSERT_GE(loaded.effect.GetTechniqueCount(), 1);
    Technique& omni = loaded.effect.GetTechnique(0);
    const Pass& pass = omni.GetPass(0);
    ASSERT_EQ(pass.GetPixelShaders().size(), 8u);
    const EffectVariablePtr selector = omni.GetVariable("SpecularPow");
    for (size_t i = 0; i < pass.GetPixelShaders().size(); ++i) {
        EXPECT_EQ(pass.GetPixelShaders()[i].selectorValue, 3 + i);
        EXPECT_EQ(pass.GetPixelShaders()[i].selector, selector);
    }
    // Nothing has set the power: it starts at the lowest variant.
    EXPECT_EQ(selector->GetType(), TVDWORD);
    EXPECT_EQ(*selector->GetDWORD(), 3u);
}

// The specular-bump pixel shaders are ps_2_0 assembly (the first version with a power
// instruction): "OmniPass" needs shader model 2.0 and is dropped on a 1.4 card.
void SetShaderModel(Platform::ReferenceDeviceConfig& config, DWORD major, DWORD minor)
{
    for (Platform::ReferenceAdapterConfig& adapter : config.adapters) {
        adapter.caps.VertexShaderVersion = D3DVS_VERSION(major, minor);
        adapter.caps.PixelShaderVersion = D3DPS_VERSION(major, minor);
    }
}

std::vector<std::string> SpecularBumpTechniques(const std::function<LoadedEffect(uint32_t)>& compose)
{
    std::vector<std::string> names = TechniqueNames(compose(3).effect);
    EXPECT_EQ(TechniqueNames(compose(10).effect), names);
    return names;
}

class SpecularBumpOnShaderModel20Test : public BuiltInMetaEffectTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override { SetShaderModel(config, 2, 0); }
};

class SpecularBumpOnShaderModel14Test : public BuiltInMetaEffectTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override { SetShaderModel(config, 1, 4); }
};

TEST_F(SpecularBumpOnShaderModel20Test, OmniPassStays)
{
    const auto compose = [&](uint32_t power) {
        return ComposeBuiltIn("DIFFUSEBUMPSPECULAR.XML", {{"SpecularPow", power}});
    };
    EXPECT_EQ(SpecularBumpTechniques(compose), (std::vector<std::string>{"OmniPass", "Diffuse"}));
}

TEST_F(SpecularBumpOnShaderModel14Test, OmniPassIsDropped)
{
    const auto compose = [&](uint32_t power) {
        return ComposeBuiltIn("DIFFUSEBUMPSPECULAR.XML", {{"SpecularPow", power}});
    };
    EXPECT_EQ(SpecularBumpTechniques(compose), std::vector<std::string>{"Diffuse"});
}

// ps.1.1 runs at most eight arithmetic instructions, which the assembler does not check:
// the generated bump lighting must fit with the highest power, with and without light map.
TEST_F(BuiltInMetaEffectTest, BumpPixelShadersFitThePixelShader11Budget)
{
    for (const char* resource : {"DIFFUSEBUMP.XML", "DIFFUSEBUMPLIGHT.XML"}) {
        const LoadedEffect loaded = ComposeBuiltIn(resource, {{"SpecularPow", 10}});
        const size_t start = loaded.text.find("ps.1.1");
        ASSERT_NE(start, std::string::npos) << resource;
        const std::string code = loaded.text.substr(start, loaded.text.find("]]>", start) - start);
        int arithmetic = 0;
        size_t line = 0;
        while ((line = code.find('\n', line)) != std::string::npos) {
            ++line;
            if (line < code.size() && code.compare(line, 3, "tex") != 0)
                ++arithmetic;
        }
        EXPECT_LE(arithmetic, 8) << resource << "\n" << code;
        EXPECT_NE(code.find("mul r0, r0, r0"), std::string::npos) << resource;
    }
}

} // namespace
