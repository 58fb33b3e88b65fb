// The plain (non-meta) built-in descriptions load on the reference device: every
// technique kept, every shader compiled and created, no message but the expected ones;
// on a shader-model-1.1 device the fallback techniques remain.
#include "BuiltInEffectTestSupport.h"

#include <algorithm>
#include <set>

namespace {

using namespace BuiltInEffectsTest;

// One plain description: the techniques that draw with shaders, the techniques left on
// a device with shader model 1.1 only, and the loader messages expected on any device.
struct PlainCase {
    const char* resource;
    // Techniques named here must have shaders in each pass. With an empty list, no technique of
    // the description may have any.
    std::vector<std::string> shaderTechniques;
    // Names in the order they are loaded. An empty list means that the description has no
    // technique left on such a device.
    std::vector<std::string> shaderModel11Techniques;
    // Compared as a whole list, so order and repetition count. An empty list demands a silent
    // load.
    std::vector<std::string> messages;
};

// The table is built on the first call and shared by the tests, which get a reference to it.
const std::vector<PlainCase>& PlainCases()
{
    // The two technique lists are independent. ComplexTechnique stands in both, so it uses shaders
    // and still loads under shader model 1.1, while First of DIFFUSESKIN.XML and Depth of
    // WATERDEPTH.XML stand in the first list alone and are dropped there.
    static const std::vector<PlainCase> cases = {
        {"ALPHAPROJECTION.XML", {}, {"First"}, {}},
        {"BUMPENVIRONMENT.XML", {}, {"First"}, {}},
        {"DIFFUSE.XML", {}, {"Simple"}, {}},
        {"DIFFUSEALPHA.XML", {}, {"Simple"}, {}},
        {"DIFFUSEALPHALIGHT.XML", {}, {"First", "Without lightmap"}, {}},
        {"DIFFUSEBUMPPROJECTION.XML", {}, {"First"}, {}},
        {"DIFFUSEENVIRONMENT.XML", {}, {"First"}, {}},
        {"DIFFUSEENVIRONMENTALPHA.XML", {}, {"First", "Second"}, {}},
        {"DIFFUSEENVIRONMENTSPECULAR.XML", {}, {"First"}, {}},
        {"DIFFUSEENVIRONMENTSPECULARBUMPALPHA.XML", {"ComplexTechnique"}, {"ComplexTechnique"}, {}},
        {"DIFFUSEENVIRONMENTSPECULARBUMPALPHAMOD.XML", {"ComplexTechnique"}, {"ComplexTechnique"}, {}},
        {"DIFFUSELIGHT.XML", {}, {"First"}, {}},
        {"DIFFUSELIGHTENVIRONMENT.XML", {}, {"First"}, {}},
        {"DIFFUSELIGHTENVIRONMENTALPHA.XML", {}, {"First", "Second"}, {}},
        {"DIFFUSELIGHTPROJECTION.XML", {}, {"First", "Second"}, {}},
        {"DIFFUSEPROJECTION.XML", {}, {"First"}, {}},
        {"DIFFUSEPROJECTIONENVIRONMENTALPHA.XML", {}, {"First", "Second"}, {}},
        {"DIFFUSESKIN.XML", {"First"}, {}, {}},
        {"EMPTY.XML", {}, {"Simple"}, {"Warning: Texture value is not a variable(\"0\")."}},
        {"ENVIRONMENT.XML", {}, {"First"}, {}},
        {"FOGDIFFUSE.XML", {}, {"Simple"}, {}},
        {"PROJECTION.XML", {}, {"First"}, {}},
        {"WATERDEPTH.XML", {"Depth"}, {}, {}},
    };
    return cases;
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Gives the first entry for the state, or null when the pass does not set it. The pointer leads
// into the pass's own list, so the loaded effect has to outlive it.
const Pass::RenderStateEntry* FindRenderState(const Pass& pass, DWORD state)
{
    for (const auto& entry : pass.GetRenderStates())
        if (entry.state == state)
            return &entry;
    return nullptr;
}

// The names a material or a renderer fills: the shader parameters, the six names of
// every map slot, and the values the renderers and the character set.
bool IsKnownVariable(const std::string& name)
{
    static const std::set<std::string> names = {
        "TextureFactor",        "DiffuseLevel",         "MaterialDiffuse",
        "WorldMatrix",          "ViewProjectionMatrix", "WorldViewProjectionMatrix",
        "EyePosition",          "LightPosition",        "LightRangeValues",
        "LightMaterialAmbient", "LightMaterialDiffuse", "LightMaterialSpecular",
        "FogLinearParameters",  "UseSecondTexCoords",   "BoneMatrices",
        "DepthFactor",          "WaterPosition",        "ClipPlane"};
    if (names.count(name) != 0)
        return true;
    static const char* const maps[] = {"Diffuse",          "Alpha", "Bump",     "Environment",
                                       "EnvironmentAlpha", "Light", "Specular", "Projection"};
    // The empty suffix stands for the map's own name. Eight maps with six suffixes give 48
    // accepted names, such as Diffuse and DiffuseTexCoordIndex.
    static const char* const suffixes[] = {"",         "TexCoordIndex", "TransformFlags", "TransformMatrix",
                                           "AddressU", "AddressV"};
    // Whole names are compared, so a known prefix is not enough: Diffuse3 matches no combination.
    for (const char* map : maps)
        for (const char* suffix : suffixes)
            if (name == std::string(map) + suffix)
                return true;
    return false;
}

// Checks each description against two tables: the shared built-in list gives its name, maps and
// full technique list, and PlainCases gives its shader use and messages.
TEST_F(BuiltInEffectTest, PlainBuiltInsLoadEveryTechniqueOnTheDefaultDevice)
{
    for (const PlainCase& c : PlainCases()) {
        SCOPED_TRACE(c.resource);
        const BuiltInEffect& row = FindBuiltIn(c.resource);
        const LoadedEffect loaded = LoadBuiltIn(c.resource);
        EXPECT_FALSE(loaded.meta);
        EXPECT_EQ(loaded.effect.GetName(), row.name);
        std::vector<std::string> maps;
        loaded.effect.GetConditionNames(maps);
        EXPECT_EQ(maps, row.maps);
        // Compares names and order, so a technique dropped by the loader or moved behind another
        // one fails here.
        EXPECT_EQ(TechniqueNames(loaded.effect), row.techniques);
        EXPECT_EQ(loaded.messages, c.messages) << JoinMessages(loaded.messages);
        for (int t = 0; t < loaded.effect.GetTechniqueCount(); ++t) {
            const Technique& technique = loaded.effect.GetTechnique(t);
            SCOPED_TRACE(technique.GetName());
            // Without a pass, the shader check below would succeed without having looked at
            // anything.
            ASSERT_GT(technique.GetPassCount(), 0);
            // A shader technique has its shaders in every pass; the others none.
            const bool shaders = Contains(c.shaderTechniques, technique.GetName());
            for (int p = 0; p < technique.GetPassCount(); ++p)
                EXPECT_EQ(HasShaders(technique.GetPass(p)), shaders) << "pass " << p;
            // Catches a variable that a description refers to under a name outside the accepted
            // set, and prints that name.
            for (const auto& [name, slot] : technique.GetVariables())
                EXPECT_TRUE(IsKnownVariable(name)) << name;
        }
    }
}

// On the default device the choice must fall on the technique at index 0. Settling for a later
// fallback fails, even though that one would draw as well.
TEST_F(BuiltInEffectTest, PlainBuiltInsValidateTheirFirstTechnique)
{
    for (const PlainCase& c : PlainCases()) {
        SCOPED_TRACE(c.resource);
        // Not const, unlike in the load test, because ChooseTechnique is called on the effect.
        LoadedEffect loaded = LoadBuiltIn(c.resource);
        ASSERT_GT(loaded.effect.GetTechniqueCount(), 0);
        EXPECT_EQ(loaded.effect.ChooseTechnique().GetName(), loaded.effect.GetTechnique(0).GetName());
    }
    EXPECT_EQ(NewLogText().find("Error"), std::string::npos) << NewLogText();
}

// The surviving names must match the shader model 1.1 list exactly, and the number of refusals
// must account for each missing technique.
TEST_F(BuiltInEffectShaderModel11Test, ShaderModel3TechniquesAreDroppedAndTheFallbacksRemain)
{
    for (const PlainCase& c : PlainCases()) {
        SCOPED_TRACE(c.resource);
        const BuiltInEffect& row = FindBuiltIn(c.resource);
        const LoadedEffect loaded = LoadBuiltIn(c.resource);
        EXPECT_EQ(TechniqueNames(loaded.effect), c.shaderModel11Techniques);
        // Beyond the expected messages, only the device's refusals, one per dropped technique.
        size_t refusals = 0;
        // Messages expected on any device are passed over, such as the texture warning of
        // EMPTY.XML. Any other message counts as a refusal, and its text must say that something
        // could not be created.
        for (const std::string& message : loaded.messages) {
            if (Contains(c.messages, message))
                continue;
            EXPECT_TRUE(message.find(": Failed to create ") != std::string::npos) << message;
            ++refusals;
        }
        // DIFFUSESKIN.XML has one technique and an empty shader model 1.1 list, so 1 - 0 = 1
        // refusal is due. A description that keeps all its techniques must give none.
        EXPECT_EQ(refusals, row.techniques.size() - c.shaderModel11Techniques.size());
    }
}

// Pins the complete content of one simple pass, in order, so any state added to, removed from or
// moved within DIFFUSE.XML shows up here.
TEST_F(BuiltInEffectTest, BasicDiffuseIsTheDocumentedSmallDescription)
{
    const LoadedEffect loaded = LoadBuiltIn("DIFFUSE.XML");
    ASSERT_EQ(loaded.effect.GetTechniqueCount(), 1);
    const Technique& technique = loaded.effect.GetTechnique(0);
    ASSERT_EQ(technique.GetPassCount(), 1);
    const Pass& pass = technique.GetPass(0);

    // A row with a variable name is checked for its binding and its value is ignored. A row with a
    // null name is checked for its literal value.
    const struct {
        DWORD state;
        DWORD value;          // literal entries
        const char* variable; // variable entries
    } stageStates[] = {
        {D3DTSS_COLORARG1, D3DTA_TEXTURE, nullptr},
        {D3DTSS_COLORARG2, D3DTA_CURRENT, nullptr},
        {D3DTSS_COLOROP, D3DTOP_MODULATE, nullptr},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE, nullptr},
        {D3DTSS_ALPHAARG2, D3DTA_TFACTOR, nullptr},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATE, nullptr},
        {D3DTSS_TEXCOORDINDEX, 0, "DiffuseTexCoordIndex"},
        {D3DTSS_TEXTURETRANSFORMFLAGS, 0, "DiffuseTransformFlags"},
    };
    const auto& entries = pass.GetTextureStageStates();
    // Stops the test on a different count, since the loop uses one index for both lists.
    ASSERT_EQ(entries.size(), std::size(stageStates));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].stage, 0u);
        EXPECT_EQ(entries[i].state, stageStates[i].state);
        // Compares the variable objects themselves, not their names: the entry must refer to the
        // same variable that the technique hands out, or a value set through the technique would
        // not reach this state.
        if (stageStates[i].variable != nullptr)
            EXPECT_EQ(entries[i].variable, technique.GetVariables().at(stageStates[i].variable).variable);
        else
            EXPECT_EQ(*entries[i].variable->GetDWORD(), stageStates[i].value);
    }

    // One texture on stage 0, with its address modes and its transform bound to variables of the
    // same map slot.
    ASSERT_EQ(pass.GetTextures().size(), 1u);
    EXPECT_EQ(pass.GetTextures()[0].stage, 0u);
    EXPECT_EQ(pass.GetTextures()[0].variable->GetName(), "Diffuse");
    ASSERT_EQ(pass.GetSamplerStates().size(), 2u);
    EXPECT_EQ(pass.GetSamplerStates()[0].state, static_cast<DWORD>(D3DSAMP_ADDRESSU));
    EXPECT_EQ(pass.GetSamplerStates()[0].variable->GetName(), "DiffuseAddressU");
    EXPECT_EQ(pass.GetSamplerStates()[1].state, static_cast<DWORD>(D3DSAMP_ADDRESSV));
    EXPECT_EQ(pass.GetSamplerStates()[1].variable->GetName(), "DiffuseAddressV");
    ASSERT_EQ(pass.GetTransforms().size(), 1u);
    // D3DTS_TEXTURE0 is the transform of stage 0, the stage that samples the map and carries the
    // transform flags checked above.
    EXPECT_EQ(pass.GetTransforms()[0].state, D3DTS_TEXTURE0);
    EXPECT_EQ(pass.GetTransforms()[0].variable->GetName(), "DiffuseTransformMatrix");
    ASSERT_EQ(pass.GetRenderStates().size(), 1u);
    // Feeds the D3DTA_TFACTOR argument of the alpha stage above, so the material's TextureFactor
    // scales the texture's alpha.
    EXPECT_EQ(pass.GetRenderStates()[0].state, static_cast<DWORD>(D3DRS_TEXTUREFACTOR));
    EXPECT_EQ(pass.GetRenderStates()[0].variable->GetName(), "TextureFactor");
}

// With no condition the effect suits a material without maps. It still has to set its stage
// states, although there is no texture to bind.
TEST_F(BuiltInEffectTest, EmptyRequiresNoMapAndBindsNoTexture)
{
    const LoadedEffect loaded = LoadBuiltIn("EMPTY.XML");
    EXPECT_TRUE(loaded.effect.GetConditions().empty());
    ASSERT_EQ(loaded.effect.GetTechniqueCount(), 1);
    const Pass& pass = loaded.effect.GetTechnique(0).GetPass(0);
    EXPECT_TRUE(pass.GetTextures().empty());
    EXPECT_FALSE(pass.GetTextureStageStates().empty());
}

TEST_F(BuiltInEffectTest, FogAndSkinBlendTowardsTheObjectsTextureFactor)
{
    // The character sets the factor on its objects; an effect that bound the render
    // state to its own variable would overwrite it.
    for (const char* resource : {"FOGDIFFUSE.XML", "DIFFUSESKIN.XML"}) {
        SCOPED_TRACE(resource);
        const LoadedEffect loaded = LoadBuiltIn(resource);
        ASSERT_EQ(loaded.effect.GetTechniqueCount(), 1);
        const Technique& technique = loaded.effect.GetTechnique(0);
        // Looks at the technique's variables, while the check in the loop looks at the pass's
        // render states. The second one also catches a literal factor, which uses no variable of
        // that name.
        EXPECT_FALSE(technique.IsVariableUsed("TextureFactor"));
        for (int p = 0; p < technique.GetPassCount(); ++p) {
            const Pass& pass = technique.GetPass(p);
            EXPECT_EQ(FindRenderState(pass, D3DRS_TEXTUREFACTOR), nullptr);
            // The last stage of colour: current colour towards the factor by its alpha.
            const auto& states = pass.GetTextureStageStates();
            // Takes the highest stage number found, so the entries need not be sorted by stage.
            DWORD lastStage = 0;
            for (const auto& entry : states)
                lastStage = std::max(lastStage, entry.stage);
            // Collects the states of that stage by key, and a repeated state keeps its later
            // value. A state that is absent reads as 0 below, which equals none of the three
            // expected constants, so it fails too.
            std::map<DWORD, DWORD> last;
            for (const auto& entry : states)
                if (entry.stage == lastStage)
                    last[entry.state] = *entry.variable->GetDWORD();
            // This operation gives arg1 * a + arg2 * (1 - a), with a the alpha of the texture
            // factor. An alpha of 0xFF keeps the current colour, 0 gives the factor's colour, and
            // 0x80 mixes them about half and half.
            EXPECT_EQ(last[D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_BLENDFACTORALPHA));
            EXPECT_EQ(last[D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_CURRENT));
            EXPECT_EQ(last[D3DTSS_COLORARG2], static_cast<DWORD>(D3DTA_TFACTOR));
        }
    }
}

// The constants must follow one another without gap or overlap, in both passes, because the shader
// reads them by register number.
TEST_F(BuiltInEffectTest, DiffuseSkinConstantsTakeConsecutiveRegisters)
{
    const LoadedEffect loaded = LoadBuiltIn("DIFFUSESKIN.XML");
    ASSERT_EQ(loaded.effect.GetTechniqueCount(), 1);
    const Technique& technique = loaded.effect.GetTechnique(0);
    ASSERT_EQ(technique.GetPassCount(), 2);
    // Each start is the previous start plus the registers used before it: the matrix takes 0 to 3,
    // the three light arrays of 8 start at 4, 12 and 20, and single vectors fill 28 to 32, which
    // leaves 33 for the bones.
    const struct {
        const char* name;
        DWORD firstRegister;
        ShaderConstantType type;
        DWORD arraySize;
    } expected[] = {
        {"ViewProjectionMatrix", 0, SCTMatrix, 1},       {"LightPosition", 4, SCTFloat4Array, 8},
        {"LightMaterialDiffuse", 12, SCTFloat4Array, 8}, {"LightRangeValues", 20, SCTFloat4Array, 8},
        {"LightMaterialAmbient", 28, SCTFloat4, 1},      {"DiffuseLevel", 29, SCTFloat4, 1},
        {"FogLinearParameters", 30, SCTFloat4, 1},       {"EyePosition", 31, SCTFloat4, 1},
        {"UseSecondTexCoords", 32, SCTFloat4, 1},        {"BoneMatrices", 33, SCTMatrixArray4x3, 90},
    };
    // Both passes are held to the same table, so a constant moved in one pass alone is noticed.
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const auto& constants = technique.GetPass(p).GetVertexShaderConstants();
        ASSERT_EQ(constants.size(), std::size(expected));
        for (size_t i = 0; i < constants.size(); ++i) {
            EXPECT_EQ(constants[i].variable->GetName(), expected[i].name);
            EXPECT_EQ(constants[i].firstRegister, expected[i].firstRegister) << expected[i].name;
            EXPECT_EQ(constants[i].type, expected[i].type) << expected[i].name;
            EXPECT_EQ(constants[i].arraySize, expected[i].arraySize) << expected[i].name;
        }
    }
    // The variable itself must have room for as many elements as the constant entry uploads.
    EXPECT_EQ(technique.GetVariables().at("BoneMatrices").variable->GetCapacity(), 90u);
}

TEST_F(BuiltInEffectTest, DiffuseSkinReadsTheBoneStreamAndLinksItsShader)
{
    const LoadedEffect loaded = LoadBuiltIn("DIFFUSESKIN.XML");
    ASSERT_EQ(loaded.effect.GetTechniqueCount(), 1);
    const Technique& technique = loaded.effect.GetTechnique(0);
    ASSERT_EQ(technique.GetPassCount(), 2);
    const auto& first = technique.GetPass(0).GetVertexShaders();
    const auto& second = technique.GetPass(1).GetVertexShaders();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Compares pointers: the two passes must share one shader object and one declaration, not hold
    // equal copies.
    EXPECT_EQ(first[0].shader.Get(), second[0].shader.Get());
    EXPECT_EQ(first[0].declaration.Get(), second[0].declaration.Get());

    D3DVERTEXELEMENT9 elements[16];
    // Goes in as the room in the array and comes back as the number of elements, the end marker
    // included.
    UINT count = 16;
    ASSERT_EQ(first[0].declaration.Get()->GetDeclaration(elements, &count), D3D_OK);
    // Stream 0 holds position, normal and three texture coordinate pairs at offsets 0, 12, 24, 32
    // and 40, 48 bytes in all. Stream 1 starts again at 0 with a three-float coordinate set,
    // followed at 12 by four byte indices. The last row is the end marker.
    const D3DVERTEXELEMENT9 expected[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 32, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
        {0, 40, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 2},
        {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 3},
        {1, 12, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    // The end marker counts, so seven real elements make 8. Equal counts also keep the loop inside
    // both arrays.
    ASSERT_EQ(count, std::size(expected));
    for (UINT i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(elements[i].Stream, expected[i].Stream);
        EXPECT_EQ(elements[i].Offset, expected[i].Offset);
        EXPECT_EQ(elements[i].Type, expected[i].Type);
        EXPECT_EQ(elements[i].Usage, expected[i].Usage);
        EXPECT_EQ(elements[i].UsageIndex, expected[i].UsageIndex);
    }
}

// Pins the states, the texture and the register of each constant, since the code that fills this
// effect and its shaders must agree on names and places.
TEST_F(BuiltInEffectTest, WaterDepthBindsWhatThePondFills)
{
    const LoadedEffect loaded = LoadBuiltIn("WATERDEPTH.XML");
    ASSERT_EQ(loaded.effect.GetTechniqueCount(), 1);
    const Pass& pass = loaded.effect.GetTechnique(0).GetPass(0);

    const struct {
        DWORD state;
        DWORD value;
    } renderStates[] = {{D3DRS_ALPHAREF, 100}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}};
    for (const auto& expected : renderStates) {
        const Pass::RenderStateEntry* entry = FindRenderState(pass, expected.state);
        // A missing state ends the test here, before the entry is dereferenced.
        ASSERT_NE(entry, nullptr) << expected.state;
        EXPECT_EQ(*entry->variable->GetDWORD(), expected.value) << expected.state;
    }
    ASSERT_EQ(pass.GetTextures().size(), 1u);
    EXPECT_EQ(pass.GetTextures()[0].variable->GetName(), "Diffuse");

    // Reduces the constants to pairs of name and first register, so that one comparison covers
    // names, registers, order and count.
    const auto names = [](const std::vector<Pass::ConstantEntry>& constants) {
        std::vector<std::pair<std::string, DWORD>> result;
        for (const auto& constant : constants)
            result.emplace_back(constant.variable->GetName(), constant.firstRegister);
        return result;
    };
    using Registers = std::vector<std::pair<std::string, DWORD>>;
    // The view-projection matrix takes registers 0 to 3, so the world matrix starts at 4.
    EXPECT_EQ(names(pass.GetVertexShaderConstants()),
              (Registers{{"ViewProjectionMatrix", 0}, {"WorldMatrix", 4}}));
    // Pixel shader constants have registers of their own and start at 0 again, here with one
    // register for each of the four values.
    EXPECT_EQ(names(pass.GetPixelShaderConstants()),
              (Registers{{"EyePosition", 0}, {"DepthFactor", 1}, {"WaterPosition", 2}, {"ClipPlane", 3}}));
    EXPECT_EQ(pass.GetVertexShaders().size(), 1u);
    EXPECT_EQ(pass.GetPixelShaders().size(), 1u);
}

} // namespace
