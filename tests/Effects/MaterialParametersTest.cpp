// Binding parameter names to codes, and the transform, camera, render-state and input
// parameters a material recomputes before each pass.
#include "Engine/Scene/Camera.h"
#include "MaterialParametersTestSupport.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

namespace {

using GraphicsTest::Bits;
using MaterialParametersTest::ExpectVectorEq;
using MaterialParametersTest::ExpectVectorNear;
using MaterialParametersTest::ParametersTest;

// A member that can't be copied or assigned, such as a reference or a unique_ptr, stops the build
// here instead of at some distant use.
static_assert(std::is_copy_constructible_v<MaterialParameters> &&
              std::is_copy_assignable_v<MaterialParameters>);

// Fills the matrix row by row: value i lands in row i / 4, column i % 4. Direct3D multiplies row
// vectors, so a translation takes the last row: index 14, the z offset, becomes m[3][2].
D3DXMATRIX Rows(std::array<float, 16> values)
{
    D3DXMATRIX matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i / 4][i % 4] = values[static_cast<size_t>(i)];
    return matrix;
}

D3DXMATRIX Transpose(const D3DXMATRIX& matrix)
{
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = matrix.m[column][row];
    return result;
}

D3DXMATRIX Identity()
{
    return Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

// Every element is compared even after a mismatch, and each failure prints its row and column, so
// a transposed result can be told from a wrong product. The tolerance absorbs rounding from
// multiplying and inverting floats.
void ExpectMatrixNear(const D3DMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], 1e-5f) << row << ", " << column;
}

} // namespace

// --- binding --------------------------------------------------------------------------------

TEST_F(ParametersTest, BindsOnlyTheNamesTheTechniqueUsesInNameOrder)
{
    struct Case {
        std::vector<std::string> used;
        std::vector<std::pair<std::string, EMaterialParameter>> bindings;
    };
    // The last row lists its names out of order and adds an unknown one: Time, ClipPlane,
    // Unrelated, Ambient must come back as Ambient, ClipPlane, Time.
    const Case cases[] = {
        {{}, {}},
        {{"Unrelated", "Diffuse"}, {}},
        {{"WorldViewProjectionMatrix"}, {{"WorldViewProjectionMatrix", EMaterialParameter::WorldViewProjectionMatrix}}},
        {{"Time", "ClipPlane", "Unrelated", "Ambient"}, {{"Ambient", EMaterialParameter::Ambient}, {"ClipPlane", EMaterialParameter::ClipPlane}, {"Time", EMaterialParameter::Time}}},
    };
    for (const Case& test : cases) {
        // Both objects belong to the fixture and Bind appends, so without these two calls a row
        // would also see the names and bindings of the rows before it.
        technique.Clear();
        parameters.ClearBindings();
        Use(test.used);
        parameters.Bind(technique);
        const auto& bindings = parameters.GetBindings();
        // Must stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(bindings.size(), test.bindings.size()) << ::testing::PrintToString(test.used);
        for (size_t i = 0; i < bindings.size(); ++i) {
            // Compares addresses: a binding has to point at the technique's own variable, since a
            // copy would never reach the pass.
            EXPECT_EQ(bindings[i].variable, technique.GetVariable(test.bindings[i].first));
            EXPECT_EQ(bindings[i].code, test.bindings[i].second);
        }
    }
}

TEST_F(ParametersTest, CodeTableHoldsTheThirtyTwoNamesAndSurvivesClearing)
{
    // The technique uses no names here, so the table's size can't depend on what was bound.
    parameters.Bind(technique);
    const auto& codes = parameters.GetCodes();
    EXPECT_EQ(codes.size(), 32u);
    for (const auto& [name, code] : codes)
        EXPECT_NE(code, EMaterialParameter::ViewDirection) << name << ": the view direction has no name";
    // Pins two numeric values, so inserting or reordering enumerators ahead of them shows up here.
    EXPECT_EQ(static_cast<int>(codes.at("NormalizationCubeMap")), 8);
    EXPECT_EQ(static_cast<int>(codes.at("ShaderLightParameters")), 27);

    parameters.ClearBindings();
    EXPECT_TRUE(parameters.GetBindings().empty());
    EXPECT_EQ(parameters.GetCodes().size(), 32u);
}

// The ambient technique's bindings follow the main technique's.
TEST_F(ParametersTest, ASecondTechniqueAppendsItsBindings)
{
    Use({"WorldMatrix"});
    Technique ambient;
    // The same call Use makes, but on a second technique that the fixture's helpers don't reach.
    ambient.AddVariableReference("AmbientColor", 0, "", "", "", "");
    parameters.Bind(technique);
    parameters.Bind(ambient);
    ASSERT_EQ(parameters.GetBindings().size(), 2u);
    EXPECT_EQ(parameters.GetBindings()[0].code, EMaterialParameter::WorldMatrix);
    EXPECT_EQ(parameters.GetBindings()[1].variable, ambient.GetVariable("AmbientColor"));
}

// --- transforms -----------------------------------------------------------------------------

// World scales by 2 and moves by (1, 2, 3); View moves by (0, 0, 5); Projection is a
// small perspective. Every product below is worked out by hand.
TEST_F(ParametersTest, MatrixParametersAreTheProductsOfTheCachedTransforms)
{
    const D3DXMATRIX world = Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
    const D3DXMATRIX view = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1});
    // The 1 in row 2, column 3 copies view z into w, and the -1 in the last row shifts z.
    const D3DXMATRIX projection = Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0});
    manager->SetTransform(D3DTS_WORLD, &world);
    manager->SetTransform(D3DTS_VIEW, &view);
    manager->SetTransform(D3DTS_PROJECTION, &projection);

    const D3DXMATRIX worldView = Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 8, 1});
    // The last row is (1, 2, 8, 1) times the projection: x = 1 * 0.5, y = 2 * 0.25, z = 8 - 1 = 7
    // and w = 8.
    const D3DXMATRIX worldViewProjection = Rows({1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 2, 2, 0.5f, 0.5f, 7, 8});
    const D3DXMATRIX viewProjection = Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 1, 0, 0, 4, 5});
    // Scaling by 2 is undone by 0.5, and the offset is negated and halved with it: (1, 2, 3)
    // becomes (-0.5, -1, -1.5). With the view included z is 8, which gives -4 in the next matrix.
    const D3DXMATRIX inverseWorld = Rows({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1, -1.5f, 1});
    const D3DXMATRIX inverseWorldView = Rows({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1, -4, 1});
    const D3DXMATRIX inverseView = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1});
    struct Case {
        const char* name;
        D3DXMATRIX expected;
    };
    // Matrices reach the shaders transposed; the "InverseTranspose" ones are stored as
    // computed, which is their transpose as the shader reads it.
    const Case cases[] = {
        {"WorldViewProjectionMatrix", Transpose(worldViewProjection)},
        {"ViewProjectionMatrix", Transpose(viewProjection)},
        {"WorldViewMatrix", Transpose(worldView)},
        {"WorldMatrix", Transpose(world)},
        {"InverseWorldMatrix", Transpose(inverseWorld)},
        {"InverseTransposeWorldMatrix", inverseWorld},
        {"InverseTransposeWorldViewMatrix", inverseWorldView},
        {"InverseTransposeViewMatrix", inverseView},
        {"ProjectionMatrix", Transpose(projection)},
        {"ViewMatrix", Transpose(view)},
    };
    // All ten names go in before the single Bind and Update, so one pass has to fill them side by
    // side without one product disturbing another.
    for (const Case& test : cases)
        Use({test.name});
    BindAndUpdate();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Variable(test.name).GetType(), TVMatrix);
        ExpectMatrixNear(*Variable(test.name).GetMatrix(), test.expected);
    }
}

// A singular matrix has no inverse: the inverse parameters get the identity.
TEST_F(ParametersTest, InverseOfASingularMatrixIsTheIdentity)
{
    // The zero third row makes the determinant 0. The offset (4, 5, 6) keeps the matrix visibly
    // different from the identity that is expected.
    const D3DXMATRIX flat = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 5, 6, 1});
    const D3DXMATRIX identity = Identity();
    struct Case {
        D3DTRANSFORMSTATETYPE singular;
        std::vector<const char*> names;
    };
    // InverseTransposeWorldViewMatrix is in both rows because a product with one singular factor
    // is itself singular.
    const Case cases[] = {
        {D3DTS_WORLD,
         {"InverseWorldMatrix", "InverseTransposeWorldMatrix", "InverseTransposeWorldViewMatrix"}},
        {D3DTS_VIEW, {"InverseTransposeViewMatrix", "InverseTransposeWorldViewMatrix"}},
    };
    for (const Case& test : cases) {
        // Both transforms are reset first, or the flat world of the first case would still be set
        // in the second.
        manager->SetTransform(D3DTS_WORLD, &identity);
        manager->SetTransform(D3DTS_VIEW, &identity);
        manager->SetTransform(test.singular, &flat);
        technique.Clear();
        parameters.ClearBindings();
        for (const char* name : test.names)
            Use({name});
        // Leftovers a missing store would leave behind.
        for (const char* name : test.names)
            Variable(name).SetMatrix(flat);
        BindAndUpdate();
        for (const char* name : test.names) {
            SCOPED_TRACE(name);
            // The identity is its own transpose, so the plain and the "InverseTranspose" names
            // share one expected value.
            ExpectMatrixNear(*Variable(name).GetMatrix(), identity);
        }
    }
}

// --- render states --------------------------------------------------------------------------

TEST_F(ParametersTest, FogParametersComeFromTheRenderStates)
{
    // Render states are DWORDs, so Direct3D takes float states as the bit pattern of the float,
    // not as a converted integer.
    manager->SetRenderState(D3DRS_FOGSTART, Bits(10.0f));
    manager->SetRenderState(D3DRS_FOGEND, Bits(110.0f));
    manager->SetRenderState(D3DRS_FOGDENSITY, Bits(0.125f));
    // The colour is packed as ARGB: A 64, R 255, G 128, B 0. Divided by 255 and stored as RGBA
    // this gives (1, 0.501961, 0, 0.250980).
    manager->SetRenderState(D3DRS_FOGCOLOR, 0x40FF8000);
    Use({"FogLinearParameters", "FogDensity", "FogColor"});
    BindAndUpdate();

    // x is the scale 1 / (end - start) = 1 / (110 - 10) = 0.01 and y is the end distance.
    ExpectVectorNear(Vector("FogLinearParameters"), {0.01f, 110.0f, 0.0f, 0.0f});
    // The density is repeated in all four components, unlike DepthBias, which fills x and leaves
    // zeros.
    ExpectVectorEq(Vector("FogDensity"), {0.125f, 0.125f, 0.125f, 0.125f});
    ExpectVectorNear(Vector("FogColor"), {1.0f, 0.501961f, 0.0f, 0.250980f});
}

// Fog that starts where it ends gives an infinite scale; it is passed on as it is.
TEST_F(ParametersTest, EqualFogStartAndEndGiveAnInfiniteScale)
{
    manager->SetRenderState(D3DRS_FOGSTART, Bits(50.0f));
    manager->SetRenderState(D3DRS_FOGEND, Bits(50.0f));
    Use({"FogLinearParameters"});
    BindAndUpdate();
    // 1 / (50 - 50) is a float division by zero, which gives infinity. It is compared exactly
    // because the difference of two infinities is NaN.
    EXPECT_EQ(Vector("FogLinearParameters").x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Vector("FogLinearParameters").y, 50.0f);
}

TEST_F(ParametersTest, AmbientIsTheRenderStateAsValueAndAsColour)
{
    const DWORD ambient = 0x80FF4000; // A 128, R 255, G 64, B 0
    manager->SetRenderState(D3DRS_AMBIENT, ambient);
    Use({"Ambient", "AmbientColor"});
    BindAndUpdate();
    // "Ambient" keeps the packed DWORD unchanged, while "AmbientColor" unpacks the same state: G
    // is 64 / 255 = 0.25098, and alpha moves from the top byte to w, 128 / 255 = 0.50196.
    EXPECT_EQ(*Variable("Ambient").GetDWORD(), ambient);
    ExpectVectorNear(Vector("AmbientColor"), {1.0f, 0.25098f, 0.0f, 0.50196f});
}

TEST_F(ParametersTest, DepthBiasIsTheRenderStateReadAsAFloat)
{
    // The bias is another float state passed as bits; reading it as an integer would give a huge
    // number instead of 0.001.
    manager->SetRenderState(D3DRS_DEPTHBIAS, Bits(0.001f));
    Use({"DepthBias"});
    BindAndUpdate();
    ExpectVectorEq(Vector("DepthBias"), {0.001f, 0.0f, 0.0f, 0.0f});
}

TEST_F(ParametersTest, ClipPlaneIsTheDevicePlaneOnlyWhilePlaneZeroIsEnabled)
{
    const float plane[4] = {0.0f, 0.6f, 0.8f, -3.0f};
    // The plane goes straight to the device, while the enable mask below goes through the manager;
    // the parameter needs both.
    device->SetClipPlane(0, plane);
    Use({"ClipPlane"});
    // Bound once for all cases: the bindings stay valid from one Update to the next, and binding
    // again would append duplicates.
    parameters.Bind(technique);

    struct Case {
        DWORD enable;
        D3DXVECTOR4 expected;
    };
    // The state is a bit mask with plane 0 in bit 0. A value of 2 enables plane 1 alone and so
    // gives the default, while 3 includes plane 0. The default (0, 0, 0, 1) evaluates to 1 for any
    // point with w = 1, so it cuts nothing away.
    const Case cases[] = {
        {0, {0, 0, 0, 1}},
        {2, {0, 0, 0, 1}},
        {1, {0.0f, 0.6f, 0.8f, -3.0f}},
        {3, {0.0f, 0.6f, 0.8f, -3.0f}},
    };
    for (const Case& test : cases) {
        manager->SetRenderState(D3DRS_CLIPPLANEENABLE, test.enable);
        parameters.Update(0, {});
        SCOPED_TRACE(test.enable);
        ExpectVectorEq(Vector("ClipPlane"), test.expected);
    }
}

// --- camera, device material, inputs -------------------------------------------------------

TEST_F(ParametersTest, EyePositionIsTheCameraAppliedLast)
{
    Use({"EyePosition"});
    // The nines show that zero is really written when no camera has been applied, and isn't just a
    // value the variable started with.
    Variable("EyePosition").SetVector({9, 9, 9, 9});
    BindAndUpdate();
    ExpectVectorEq(Vector("EyePosition"), {0, 0, 0, 0});

    auto camera = std::make_unique<Camera>("Eye");
    camera->SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    camera->UpdateTransform(Identity()); // a root node: world = local
    // Apply has to come before Update, which picks up the position from the camera applied last.
    // No new Bind is needed.
    camera->Apply(device);
    parameters.Update(0, {});
    ExpectVectorNear(Vector("EyePosition"), {1.0f, 2.0f, 3.0f, 0.0f});
}

TEST_F(ParametersTest, MaterialDiffuseIsReadBackFromTheDevice)
{
    D3DMATERIAL9 material{};
    material.Diffuse = {0.25f, 0.5f, 0.75f, 0.4f};
    // Differs from the diffuse colour, so reading the wrong field of the device material would
    // fail.
    material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    Use({"MaterialDiffuse"});
    BindAndUpdate();
    ExpectVectorEq(Vector("MaterialDiffuse"), {0.25f, 0.5f, 0.75f, 0.4f});
}

TEST_F(ParametersTest, MapTypesTextureFactorAndTimeComeFromTheInputs)
{
    Use({"EnvironmentType", "SpecularType", "TextureFactor", "Time"});
    parameters.Bind(technique);
    struct Case {
        bool environmentCube;
        bool specularCube;
        DWORD environmentType;
        DWORD specularType;
    };
    // A plain map gives 2 and a cube map 3. All four combinations are tried so that swapped or
    // linked flags are noticed.
    const Case cases[] = {{false, false, 2, 2}, {true, false, 3, 2}, {false, true, 2, 3}, {true, true, 3, 3}};
    for (const Case& test : cases) {
        MaterialParameterInputs inputs;
        inputs.environmentCube = test.environmentCube;
        inputs.specularCube = test.specularCube;
        // Sets the top bit, which has to survive the trip as an unsigned DWORD: 0x80 << 24 is
        // 0x80000000.
        inputs.textureFactor = 0x80u << 24;
        inputs.time = 2.5f;
        parameters.Update(0, inputs);
        EXPECT_EQ(*Variable("EnvironmentType").GetDWORD(), test.environmentType);
        EXPECT_EQ(*Variable("SpecularType").GetDWORD(), test.specularType);
    }
    EXPECT_EQ(*Variable("TextureFactor").GetDWORD(), 0x80000000u);
    // The time is spread over all four components, so a shader can read it from any of them.
    ExpectVectorEq(Vector("Time"), {2.5f, 2.5f, 2.5f, 2.5f});
}

// The stores keep the variable rules: a variable of another kind is left as it is.
TEST_F(ParametersTest, AVariableOfAnotherKindIsLeftUnchanged)
{
    Use({"Time", "SpecularType"});
    // Each variable gets the other one's kind: Time is normally a vector and SpecularType a DWORD.
    // Had the update stored its values, Time would hold 3.0 and no longer 7.
    Variable("Time").SetDWORD(7);
    Variable("SpecularType").SetVector({1, 2, 3, 4});
    MaterialParameterInputs inputs;
    inputs.time = 3.0f;
    BindAndUpdate(0, inputs);
    EXPECT_EQ(Variable("Time").GetType(), TVDWORD);
    EXPECT_EQ(*Variable("Time").GetDWORD(), 7u);
    ExpectVectorEq(Vector("SpecularType"), {1, 2, 3, 4});
}
