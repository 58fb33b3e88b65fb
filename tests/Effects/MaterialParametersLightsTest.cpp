// Light parameters: array forms over the active lights, single forms from the first
// enabled device light or from active light k, and what is left unchanged.
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "MaterialParametersTestSupport.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

using MaterialParametersTest::ExpectVectorEq;
using MaterialParametersTest::ExpectVectorNear;

// Stands in the position array for places without a light, together with w = 0.
constexpr float kFar = std::numeric_limits<float>::max();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Written into a variable before an update to show whether the update leaves it alone; none of the
// values expected from a calculation is -7.
const D3DXVECTOR4 kUntouched(-7.0f, -7.0f, -7.0f, -7.0f);

struct LightDeleter {
    void operator()(Object* object) const { delete object; }
};

// The input for one test light. The three attenuation values are the constant, linear and
// quadratic factors in that order; shaderRange and smooth feed only the shader parameters and not
// the attenuation.
struct LightSetup {
    D3DXMATRIX local;
    D3DCOLORVALUE diffuse, specular, ambient;
    float attenuation[3];
    float shaderRange, smooth;
};

D3DXMATRIX Placed(float x, float y, float z, float turnAboutX = 0.0f)
{
    D3DXMATRIX turn, move;
    D3DXMatrixRotationX(&turn, turnAboutX);
    D3DXMatrixTranslation(&move, x, y, z);
    // Direct3D matrices act on row vectors, so the left factor comes first: the light turns about
    // its own origin and then moves. The other order would swing its position about the x axis as
    // well. A quarter turn carries the direction (0, 0, -1) to (0, 1, 0).
    return turn * move;
}

// Two lights: L0 at (1, 2, 3) shining down -z, L1 at (-4, 5, 6) turned to shine along +y.
const LightSetup kLights[] = {
    {Placed(1, 2, 3),
     {1, 0.5f, 0.25f, 1},
     {0.1f, 0.2f, 0.3f, 0.4f},
     {0.1f, 0.1f, 0.1f, 1},
     {1, 0.02f, 0.001f},
     100,
     4},
    {Placed(-4, 5, 6, std::numbers::pi_v<float> / 2),
     {0.5f, 0.5f, 0.5f, 1},
     {1, 1, 1, 1},
     {0.2f, 0.2f, 0.2f, 1},
     {0, 0.5f, 0},
     50,
     10},
};

// Each test sets up lights, lets the light manager activate them, names the variables it wants in
// a technique, binds and updates the parameters, and reads the variables back. The device material
// and scene ambient from SetUp enter the expected products, so changing them changes the numbers
// in the tests. AddLight only registers a light; lightManager->Update() has to follow before it
// counts as active.
class LightParametersTest : public MaterialParametersTest::ParametersTest {
protected:
    void SetUp() override
    {
        ParametersTest::SetUp();
        lightManager = std::make_unique<LightManager>();
        D3DMATERIAL9 material{};
        material.Diffuse = {0.5f, 1, 1, 0.9f};
        material.Ambient = {1, 0.5f, 0.25f, 1};
        material.Specular = {0.5f, 0.5f, 0.5f, 0.5f};
        device->SetMaterial(&material);
        manager->SetRenderState(D3DRS_AMBIENT, 0xFF336699); // scene ambient (0.2, 0.4, 0.6)
    }
    void TearDown() override
    {
        // The manager was given plain pointers to the lights, so it goes first. Leaving this to
        // the members' destructors would reverse the order, as lights is declared last.
        lightManager.reset();
        lights.clear();
        ParametersTest::TearDown();
    }

    void AddLight(const LightSetup& setup)
    {
        lights.emplace_back(new Light("L" + std::to_string(lights.size())));
        Light& light = *lights.back();
        light.Enable();
        Place(light, setup.local);
        light.SetDiffuse(setup.diffuse);
        light.SetSpecular(setup.specular);
        light.GetD3DLight().Ambient = setup.ambient;
        light.SetAttenuation(setup.attenuation[0], setup.attenuation[1], setup.attenuation[2]);
        light.SetShaderRange(setup.shaderRange);
        light.SetShaderAttenuationSmooth(setup.smooth);
        lightManager->AddLight(&light, true);
    }
    static void Place(Light& light, const D3DXMATRIX& local)
    {
        D3DXMATRIX root;
        // With an identity parent the local matrix is also the world matrix, so the expected
        // positions and directions can be read off Placed.
        D3DXMatrixIdentity(&root);
        light.SetLocalMatrix(local);
        light.UpdateTransform(root);
    }
    // Both lights, active in slots 0 and 1.
    void AddBothLights()
    {
        for (const LightSetup& setup : kLights)
            AddLight(setup);
        lightManager->Update();
    }

    std::vector<D3DXVECTOR4> ArrayOf(const std::string& name)
    {
        const EffectVariable& variable = Variable(name);
        // A copy of the values, so that a later update does not change what was read.
        return {variable.GetVectorArray(), variable.GetVectorArray() + variable.GetVectorArrayCount()};
    }
    void ExpectArray(const std::string& name, const std::vector<D3DXVECTOR4>& expected)
    {
        SCOPED_TRACE(name);
        const std::vector<D3DXVECTOR4> actual = ArrayOf(name);
        // The number of elements is part of the result: it tells whether a form fills the capacity
        // or stops at the active lights. It also guards the indexing below.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            ExpectVectorNear(actual[i], expected[i]);
    }

    std::unique_ptr<LightManager> lightManager;
    std::vector<std::unique_ptr<Light, LightDeleter>> lights;
};

// The order matters: the single-form test pairs these names by index with its list of expected
// vectors.
const char* const kSingleLightForms[] = {"LightPosition", "LightRangeValues", "LightMaterialAmbient",
                                         "LightMaterialDiffuse", "LightMaterialSpecular"};
const char* const kPerLightForms[] = {"LightRange", "LightDirection", "ShaderLightParameters"};

} // namespace

// --- array forms ----------------------------------------------------------------------------

// Capacity 4 with two active lights: some forms fill the capacity, some stop at the lights.
TEST_F(LightParametersTest, ArrayFormsCoverTheActiveLights)
{
    AddBothLights();
    struct Case {
        const char* name;
        std::vector<D3DXVECTOR4> expected;
    };
    const D3DXVECTOR4 zero(0, 0, 0, 0);
    // Position, diffuse, range and direction fill all four places; the other forms stop after two.
    // In LightRangeValues w is 0.04 divided by the linear attenuation: 0.04 / 0.02 = 2 and 0.04 /
    // 0.5 = 0.08. The diffuse w is 1 and not the material's alpha of 0.9. ShaderLightParameters
    // holds -1/range, -1/smooth, 1 + range/smooth and the inverse of that sum: for the first light
    // 1 + 100 / 4 = 26.
    const Case cases[] = {
        {"LightPosition", {{1, 2, 3, 1}, {-4, 5, 6, 1}, {kFar, kFar, kFar, 0}, {kFar, kFar, kFar, 0}}},
        {"LightRangeValues", {{1, 0.02f, 0.001f, 2}, {0, 0.5f, 0, 0.08f}}},
        // material ambient x (light ambient + scene ambient)
        {"LightMaterialAmbient", {{0.3f, 0.25f, 0.175f, 0}, {0.4f, 0.3f, 0.2f, 0}}},
        {"LightMaterialDiffuse", {{0.5f, 0.5f, 0.25f, 1}, {0.25f, 0.5f, 0.5f, 1}, zero, zero}},
        {"LightMaterialSpecular", {{0.05f, 0.1f, 0.15f, 0.2f}, {0.5f, 0.5f, 0.5f, 0.5f}}},
        {"LightRange", {{100, 100, 100, 0}, {50, 50, 50, 0}, zero, zero}},
        {"LightDirection", {{0, 0, -1, 0}, {0, 1, 0, 0}, zero, zero}},
        {"ShaderLightParameters", {{-0.01f, -0.25f, 26, 1.0f / 26}, {-0.02f, -0.1f, 6, 1.0f / 6}}},
    };
    for (const Case& test : cases)
        UseArray(test.name, 4);
    BindAndUpdate();
    for (const Case& test : cases)
        ExpectArray(test.name, test.expected);
}

TEST_F(LightParametersTest, ArrayFormsAreSetAlsoForAPerLightTechnique)
{
    AddBothLights();
    UseArray("LightMaterialDiffuse", 2);
    MaterialParameterInputs inputs;
    // This flag makes an update skip the single forms, which the light pass sets itself. Array
    // forms do not depend on it and still get their values.
    inputs.lighting = true;
    BindAndUpdate(0, inputs);
    ExpectArray("LightMaterialDiffuse", {{0.5f, 0.5f, 0.25f, 1}, {0.25f, 0.5f, 0.5f, 1}});
}

// The variable's array keeps its memory while its size stays and carries the new values
// of the next pass.
TEST_F(LightParametersTest, ArrayVariablesReuseTheirArrayForTheNextPass)
{
    AddBothLights();
    UseArray("LightPosition", 4);
    BindAndUpdate();
    const D3DXVECTOR4* first = Variable("LightPosition").GetVectorArray();

    Place(*lights[0], Placed(7, 8, 9));
    // Neither a new bind nor an update of the light manager comes before this, so the position has
    // to be read from the light itself on each update.
    parameters.Update(0, {});
    EXPECT_EQ(Variable("LightPosition").GetVectorArray(), first);
    ExpectVectorEq(first[0], {7, 8, 9, 1});
}

// A lighting material binds its technique and its ambient technique to one set of
// parameters: both arrays of a parameter are written from the same scratch array, which
// grows for the larger one. Each variable still reads its own values afterwards.
TEST_F(LightParametersTest, TwoTechniquesOfOneMaterialKeepTheirLightArrays)
{
    AddBothLights();
    UseArray("LightPosition", 2);
    Technique ambient;
    ambient.AddVariableReference("LightPosition", 0, "", "", "", "");
    EffectVariable& ambientPosition = *ambient.GetVariable("LightPosition");
    // Twice the capacity of the main technique's variable, so one update has to produce two
    // lengths of the same parameter.
    ambientPosition.SetCapacity(4);
    ambientPosition.SetVectorArray(nullptr, 0);
    parameters.Bind(technique);
    // A second Bind adds to the first and does not replace it: the single update below fills the
    // variables of both techniques.
    parameters.Bind(ambient);
    parameters.Update(0, {});
    ExpectArray("LightPosition", {{1, 2, 3, 1}, {-4, 5, 6, 1}});
    ASSERT_EQ(ambientPosition.GetVectorArrayCount(), 4u);
    ExpectVectorEq(ambientPosition.GetVectorArray()[1], {-4, 5, 6, 1});
    // Index 3 lies beyond the two lights and beyond the smaller array, so it holds the filler for
    // places without a light.
    ExpectVectorEq(ambientPosition.GetVectorArray()[3], {kFar, kFar, kFar, 0});
}

TEST_F(LightParametersTest, LightRangeValuesArrayWithoutActiveLightsIsLeftAsItWas)
{
    lightManager->Update(); // a light manager with no lights
    const D3DXVECTOR4 previous[1] = {kUntouched};
    EffectVariable& variable = UseArray("LightRangeValues", 4);
    // One element in a variable with room for four: if the update wrote an array, even an empty
    // one, the count would no longer match.
    variable.SetVectorArray(previous, 1);
    BindAndUpdate();
    ExpectArray("LightRangeValues", {kUntouched});
}

TEST_F(LightParametersTest, WithoutALightManagerNoArrayOrPerLightFormIsSet)
{
    const D3DXVECTOR4 previous[1] = {kUntouched};
    for (const char* name : kSingleLightForms)
        UseArray(name, 4).SetVectorArray(previous, 1);
    for (const char* name : kPerLightForms)
        UseArray(name, 4).SetVectorArray(previous, 1);
    BindAndUpdate();
    for (const auto& binding : parameters.GetBindings()) {
        SCOPED_TRACE(binding.variable->GetName());
        ASSERT_EQ(binding.variable->GetVectorArrayCount(), 1u);
        ExpectVectorEq(binding.variable->GetVectorArray()[0], kUntouched);
    }
}

// --- single forms ---------------------------------------------------------------------------

// From the first enabled device light slot, unless the light pass sets them.
TEST_F(LightParametersTest, SingleFormsComeFromTheFirstEnabledSlotWithoutLighting)
{
    AddBothLights();
    for (const char* name : kSingleLightForms)
        Use({name});
    parameters.Bind(technique);
    // All values come from the light in slot 0, although slot 1 is enabled too. Two results differ
    // from the array forms: the position has w = 0 instead of 1, and specular carries the extra
    // factor, 3.3 x 0.5 x 0.1 = 0.165.
    const D3DXVECTOR4 expected[] = {
        {1, 2, 3, 0},           {1, 0.02f, 0.001f, 2},          {0.3f, 0.25f, 0.175f, 0},
        {0.5f, 0.5f, 0.25f, 1}, {0.165f, 0.33f, 0.495f, 0.66f}, // 3.3 x material specular x light specular
    };
    for (const bool lighting : {true, false}) {
        // Resets the variables in each round, so that the round with lighting shows nothing was
        // written and the next one shows that all five were.
        for (const char* name : kSingleLightForms)
            Variable(name).SetVector(kUntouched);
        MaterialParameterInputs inputs;
        inputs.lighting = lighting;
        parameters.Update(0, inputs);
        for (size_t i = 0; i < std::size(kSingleLightForms); ++i) {
            SCOPED_TRACE(std::string(kSingleLightForms[i]) + (lighting ? " with lighting" : ""));
            ExpectVectorNear(Vector(kSingleLightForms[i]), lighting ? kUntouched : expected[i]);
        }
    }
}

// With no enabled slot the forms that have no light data left keep their value.
TEST_F(LightParametersTest, SingleFormsWithoutAnEnabledSlot)
{
    for (const char* name : kSingleLightForms) {
        Use({name});
        Variable(name).SetVector(kUntouched);
    }
    BindAndUpdate();
    ExpectVectorEq(Vector("LightPosition"), kUntouched);
    ExpectVectorEq(Vector("LightRangeValues"), kUntouched);
    ExpectVectorEq(Vector("LightMaterialSpecular"), kUntouched);
    // Ambient and diffuse are still written without a light. Material ambient x scene ambient
    // gives 1 x 0.2, 0.5 x 0.4 and 0.25 x 0.6; diffuse becomes black with w = 1.
    ExpectVectorNear(Vector("LightMaterialAmbient"), {0.2f, 0.2f, 0.15f, 0}); // scene ambient only
    ExpectVectorEq(Vector("LightMaterialDiffuse"), {0, 0, 0, 1});
}

TEST_F(LightParametersTest, PerLightFormsFollowTheLightIndexAndSkipIndicesOutsideTheList)
{
    AddBothLights();
    for (const char* name : kPerLightForms)
        Use({name});
    parameters.Bind(technique);
    struct Case {
        int lightIndex;
        D3DXVECTOR4 range, direction, shader;
    };
    // The index counts active lights. In the single form of LightRange the range fills w as well,
    // where the array form has 0. Both -1 and 2, just outside the list of two, must leave the
    // variables as they were.
    const Case cases[] = {
        {0, {100, 100, 100, 100}, {0, 0, -1, 0}, {-0.01f, -0.25f, 26, 1.0f / 26}},
        {1, {50, 50, 50, 50}, {0, 1, 0, 0}, {-0.02f, -0.1f, 6, 1.0f / 6}},
        {-1, kUntouched, kUntouched, kUntouched},
        {2, kUntouched, kUntouched, kUntouched},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.lightIndex);
        // Needed in each round, since otherwise the values of light 1 would remain for the indices
        // that write nothing.
        for (const char* name : kPerLightForms)
            Variable(name).SetVector(kUntouched);
        parameters.Update(test.lightIndex, {});
        ExpectVectorNear(Vector("LightRange"), test.range);
        ExpectVectorNear(Vector("LightDirection"), test.direction);
        ExpectVectorNear(Vector("ShaderLightParameters"), test.shader);
    }
}

// A zero linear attenuation or smoothing reaches the shaders as infinities.
TEST_F(LightParametersTest, DivisionsByZeroArePassedOnAsInfinities)
{
    LightSetup setup = kLights[0];
    setup.attenuation[1] = 0.0f;
    setup.smooth = 0.0f;
    AddLight(setup);
    lightManager->Update();
    Use({"LightRangeValues", "ShaderLightParameters"});
    BindAndUpdate();
    // Compared exactly, because a tolerance check would subtract infinity from infinity and get
    // NaN.
    EXPECT_EQ(Vector("LightRangeValues").w, kInfinity);
    const D3DXVECTOR4& shader = Vector("ShaderLightParameters");
    // The range is still 100, so x stays finite. With smooth at zero, -1/0 gives y, 1 + 100/0
    // gives z, and w, the inverse of z, drops to zero.
    EXPECT_EQ(shader.x, -0.01f);
    EXPECT_EQ(shader.y, -kInfinity);
    EXPECT_EQ(shader.z, kInfinity);
    EXPECT_EQ(shader.w, 0.0f);
}
