// One Leaves over the fixture scene on the reference device: the wind, the constants of
// both shader families, the plain route's states, the projected-shadow route and the
// effect route's wave variables.
#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/PerlinNoise.h"
#include "Engine/Utils/Timers/GlobalDebugTimer.h"
#include "LeavesTestSupport.h"

#include <cfloat>
#include <vector>

namespace {

using namespace LeavesTest;
using GraphicsTest::CallArgs;
using Platform::D3D9Call;

// Covers c0 to c29: the shadow route's matrix starts at c26 and takes four registers, so c29 is
// the last one a test reads.
constexpr int kRegisters = 30;
// Loaded into the registers before a draw. A register that still holds it afterwards was not
// written by Render, so no test may use it as a real constant.
constexpr float kSentinel = 123.0f;

// Works on "Branch02" out of a controller with three branches, so the Leaves under test has its
// shaders and fog from the controller. A test sets values on it, draws it, then compares the
// registers, the device states or the call log with what the route should have left.
class LeavesTest : public LeavesSceneTest {
protected:
    void SetUp() override
    {
        LeavesSceneTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would run with no scene.
        if (HasFatalFailure())
            return;
        MakeController();
        // The record holds 0.25, 100 and 300, which the constants test finds again in c20.
        controller->SetFog(Fog(kFogLinear));
        leaves = controller->FindLeaves("Branch02");
        // Ties the Leaves to the test's own clock, so that clock.SetTime decides the time it sees:
        // 2.5 seconds on the clock arrives as 2.5 in c1.x.
        leaves->GetTimer() = CLocalTimer(1.0f, 0.0, &clock);
    }

    // Renders the Leaves at a time and reads registers c0 to c29.
    std::vector<float> RenderAndReadConstants(float seconds)
    {
        clock.SetTime(seconds);
        std::vector<float> c(kRegisters * 4, kSentinel);
        // Overwrites whatever an earlier draw left in the registers, so an untouched register can
        // be told from one that was rewritten with the same value.
        device->SetVertexShaderConstantF(0, c.data(), kRegisters);
        leaves->Render();
        device->GetVertexShaderConstantF(0, c.data(), kRegisters);
        return c;
    }
    static std::vector<float> Reg(const std::vector<float>& c, int reg)
    {
        // Four floats make one register: c8 is elements 32 to 35.
        return std::vector<float>(c.begin() + reg * 4, c.begin() + reg * 4 + 4);
    }
    static std::vector<float> Vec(const D3DXVECTOR4& v) { return {v.x, v.y, v.z, v.w}; }
    static void ExpectTransposed(const std::vector<float>& c, int reg, const D3DXMATRIX& matrix)
    {
        // The registers hold the matrix transposed, one matrix column in each. With reg 21, c21.w
        // is element 87 and must equal matrix.m[3][0], the x translation.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_FLOAT_EQ(c[static_cast<size_t>((reg + row) * 4 + column)], matrix.m[column][row])
                    << "c" << reg + row << "." << column;
    }
    // Gives the components of most vectors different values, so that a swapped register or
    // component shows up. The change frequency is not set here: the doubled distortions the tests
    // expect need it to be zero, which holds the wind strength at the min scale of 2.
    void SetWaves()
    {
        leaves->SetWaveDistortX(D3DXVECTOR4(1, 2, 3, 4));
        leaves->SetWaveDistortY(D3DXVECTOR4(5, 6, 7, 8));
        leaves->SetWaveDistortZ(D3DXVECTOR4(-1, -2, -3, -4));
        leaves->SetWaveDirX(D3DXVECTOR4(0.1f, 0.2f, 0.3f, 0.4f));
        leaves->SetWaveDirY(D3DXVECTOR4(0.5f, 0.6f, 0.7f, 0.8f));
        leaves->SetWaveSpeed(D3DXVECTOR4(0.3f, 0.4f, 0.5f, 0.6f));
        leaves->SetLightingWaveScale(D3DXVECTOR4(0.9f, 0.8f, 0.7f, 0.6f));
        leaves->SetLightingScaleBias(D3DXVECTOR4(0.5f, 0.9f, 0.4f, 0.4f));
        leaves->SetAmbientColor(D3DXVECTOR4(0.25f, 0.5f, 0.75f, 1.0f));
        leaves->SetWaveFrequency(0.125f);
        leaves->SetWindMinScale(2.0f);
        leaves->SetWindMaxScale(3.0f);
    }
    D3DXMATRIX WorldView() const
    {
        // Direct3D multiplies row vectors, so world comes before view. The view is read from the
        // manager at the time of the call, hence the camera must have been applied by then.
        return leaves->GetObject()->GetWorldMatrix() * *manager->GetTransform(D3DTS_VIEW);
    }

    // The timer of the Leaves is given this clock's address. The base TearDown drops the
    // controller before the members of the fixture are destroyed, so the clock outlasts its use.
    CGlobalDebugTimer clock;
    // Looked up in the controller by SetUp and not owned here: no test may delete it.
    Leaves* leaves = nullptr;
};

// A Leaves acts as its own single render queue part, and GetPart ignores the index: part 5 is the
// same object as part 0.
TEST_F(LeavesTest, ANewLeavesStartsAsTheTableSays)
{
    Leaves fresh(controller.get());
    EXPECT_EQ(fresh.GetPartCount(), 1);
    EXPECT_EQ(fresh.GetPart(0), &fresh);
    EXPECT_EQ(fresh.GetPart(5), &fresh);
    EXPECT_EQ(fresh.GetGroup(), RenderQueueObjectPart::kTransparentGroup);
    EXPECT_EQ(fresh.GetSortKey(), FLT_MAX);
    EXPECT_FALSE(fresh.IsInitialised());
    EXPECT_FALSE(fresh.IsReady());
    EXPECT_TRUE(fresh.GetLighting());
    EXPECT_FALSE(fresh.GetUseEffect());
    EXPECT_EQ(Vec(fresh.GetWaveDistortX()), (std::vector<float>{0, 0, 0, 0}));
    // The one-vector setter spreads each component over a whole axis vector: y = 2 gives distort Y
    // (2, 2, 2, 2) and z = 3 gives distort Z (3, 3, 3, 3).
    fresh.SetWaveDistort(D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(Vec(fresh.GetWaveDistortY()), (std::vector<float>{2, 2, 2, 2}));
    EXPECT_EQ(Vec(fresh.GetWaveDistortZ()), (std::vector<float>{3, 3, 3, 3}));
    // Not initialised: nothing is drawn.
    StartCallLog();
    fresh.Render();
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 0u);
}

TEST_F(LeavesTest, InitRefusesAnObjectWithoutMeshes)
{
    Leaves fresh(controller.get());
    // Must exist before Init runs, as the message is read back from it.
    const TuningTest::LogCapture log;
    EXPECT_FALSE(fresh.Init(scene.get(), scene->GetGeomObject("Bare01"), nullptr, nullptr));
    EXPECT_EQ(log.Text(), "Error while initializing leaves. Leaves object contain 0 meshes. \n");
    // A refused Init does not spoil the object: the same Leaves accepts another scene object
    // afterwards, and becomes ready even with both last arguments null.
    EXPECT_TRUE(fresh.Init(scene.get(), scene->GetGeomObject("Trunk01"), nullptr, nullptr));
    EXPECT_EQ(fresh.GetName(), "Trunk01");
    EXPECT_TRUE(fresh.IsReady());
}

TEST_F(LeavesTest, WindStrengthFollowsTheNoiseBetweenMinAndMax)
{
    struct Case {
        float minScale, maxScale, frequency, seconds;
    };
    const Case cases[] = {
        {0.05f, 1.0f, 0.0f, 3.7f}, // no change frequency: the min scale at all times
        {0.1f, 0.5f, 1.0f, 0.3f},  {0.1f, 0.5f, 1.0f, 1.7f}, {0.9f, 0.2f, 0.4f, 2.2f},
        {0.9f, 0.2f, 0.4f, 6.1f}, // min above max: the strength falls as the noise rises
    };
    for (const Case& c : cases) {
        leaves->SetWindMinScale(c.minScale);
        leaves->SetWindMaxScale(c.maxScale);
        leaves->SetWindChangeFrequency(c.frequency);
        // The noise is sampled along the diagonal, with time times frequency in all three
        // coordinates: 2.2 seconds at 0.4 samples it at 0.88.
        const float u = c.seconds * c.frequency;
        const float noise = PerlinNoise(u, u, u);
        const float strength = leaves->WindStrength(c.seconds);
        // A linear blend from min to max. For min 0.1 and max 0.5, a noise value of 0.5 would give
        // 0.3.
        EXPECT_FLOAT_EQ(strength, noise * (c.maxScale - c.minScale) + c.minScale) << c.seconds;
        // With zero frequency the noise is sampled at the origin, where it is zero, so the min
        // scale must come out exactly and not just closely.
        if (c.frequency == 0.0f)
            EXPECT_EQ(strength, c.minScale);
        // Perlin noise can also be negative, which pushes the strength past the min scale on the
        // far side from max. The direction is therefore compared only for positive noise.
        if (noise > 0.0f)
            EXPECT_EQ(strength > c.minScale, c.maxScale > c.minScale) << c.seconds;
    }
}

TEST_F(LeavesTest, PlainConstantsFollowTheTable)
{
    SetWaves();
    const std::vector<float> c = RenderAndReadConstants(2.5f);
    const float strength = leaves->WindStrength(2.5f);
    EXPECT_EQ(strength, 2.0f) << "no change frequency";
    EXPECT_EQ(Reg(c, 0), (std::vector<float>{0.0f, 0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(Reg(c, 1), (std::vector<float>{2.5f, 0, 0, 0}));
    EXPECT_EQ(Reg(c, 8), (std::vector<float>{-0.16161616f, 0.0083333002f, -0.00019841f, 0.0000027557310f}));
    EXPECT_EQ(Reg(c, 10), (std::vector<float>{1.07f, 0, 0, 0}));
    // c11 to c13 carry the distortions already multiplied by the wind strength: (1, 2, 3, 4) times
    // 2 is (2, 4, 6, 8).
    EXPECT_EQ(Reg(c, 11), (std::vector<float>{2, 4, 6, 8}));
    EXPECT_EQ(Reg(c, 12), (std::vector<float>{10, 12, 14, 16}));
    EXPECT_EQ(Reg(c, 13), (std::vector<float>{-2, -4, -6, -8}));
    // The directions go out unscaled here, and the wave frequency travels separately in c25.x. The
    // effect route multiplies the two before writing.
    EXPECT_EQ(Reg(c, 14), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(Reg(c, 15), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_EQ(Reg(c, 16), (std::vector<float>{0.3f, 0.4f, 0.5f, 0.6f}));
    const float pi = 3.14159265358979f;
    EXPECT_EQ(Reg(c, 17), (std::vector<float>{4.0f, pi / 2, pi, 2 * pi}));
    EXPECT_EQ(Reg(c, 18), (std::vector<float>{0.9f, 0.8f, 0.7f, 0.6f}));
    EXPECT_EQ(Reg(c, 19), (std::vector<float>{0.5f, 0.9f, 0.4f, 0.4f}));
    // Built from the fog record: its 100 and 300, the inverse of the distance between them, 1 /
    // (300 - 100), and its 0.25.
    EXPECT_EQ(Reg(c, 20), (std::vector<float>{100.0f, 300.0f, 1.0f / 200.0f, 0.25f}));
    EXPECT_EQ(Reg(c, 25), (std::vector<float>{0.125f, 0.01f, 0.001f, 0.0001f}));
    EXPECT_EQ(Reg(c, 26), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(Reg(c, 27), (std::vector<float>(4, kSentinel))) << "the plain shaders end at c26";
    // Reading the transforms after the draw is fine as long as Render leaves the manager's view
    // and projection alone. The matrices fill c21 to c24 and c4 to c7.
    ExpectTransposed(c, 21, WorldView());
    ExpectTransposed(c, 4, WorldView() * *manager->GetTransform(D3DTS_PROJECTION));
    // The scaled vector can still be read from the Leaves after the draw and agrees with c11.
    EXPECT_EQ(Vec(leaves->GetScaledWaveDistortX()), (std::vector<float>{2, 4, 6, 8}));
}

TEST_F(LeavesTest, UnlitLeavesLeaveTheLightingRegistersAlone)
{
    SetWaves();
    // Only the two lighting registers c18 and c19 depend on this switch. The ambient colour in c26
    // is still written, as the last check shows.
    leaves->SetLighting(false);
    const std::vector<float> c = RenderAndReadConstants(1.0f);
    EXPECT_EQ(Reg(c, 18), (std::vector<float>(4, kSentinel)));
    EXPECT_EQ(Reg(c, 19), (std::vector<float>(4, kSentinel)));
    EXPECT_EQ(Reg(c, 26), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(LeavesTest, ThePlainRouteBindsItsShaderAndSetsItsStatesForEveryMesh)
{
    // Gives each stage a wrong index, 7 for stage 0 down to 0 for stage 7. No stage starts with
    // its own number, so a stage that Render skipped would fail below.
    for (DWORD stage = 0; stage < 8; ++stage)
        manager->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 7 - stage);
    // These four states also start at values other than the expected ones, so the checks cannot
    // pass on leftovers.
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    manager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    manager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    StartCallLog();
    leaves->Render();
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    const auto shaders = CallArgs(D3D9Call::SetVertexShader);
    ASSERT_FALSE(shaders.empty());
    // Looks at the first shader bound during the draw, logged as the pointer's integer value.
    // Later calls, such as one that unbinds it, do not matter.
    EXPECT_EQ(shaders.front()[0], reinterpret_cast<uintptr_t>(leaves->GetVertexShader()));
    for (DWORD stage = 0; stage < 8; ++stage)
        EXPECT_EQ(manager->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX), stage);
    EXPECT_EQ(manager->GetRenderState(D3DRS_ALPHABLENDENABLE), DWORD{TRUE});
    EXPECT_EQ(manager->GetRenderState(D3DRS_ALPHATESTENABLE), DWORD{TRUE});
    EXPECT_EQ(manager->GetRenderState(D3DRS_SRCBLEND), DWORD{D3DBLEND_SRCALPHA});
    EXPECT_EQ(manager->GetRenderState(D3DRS_DESTBLEND), DWORD{D3DBLEND_INVSRCALPHA});
    // The mesh kept the leaf declaration: it set no vertex format of its own.
    EXPECT_TRUE(CallArgs(D3D9Call::SetFVF).empty());
}

TEST_F(LeavesTest, AnObjectOutOfViewCostsNothing)
{
    D3DXMATRIX away;
    D3DXMatrixTranslation(&away, 0.0f, 0.0f, 5000.0f);
    leaves->GetObject()->SetLocalMatrix(away);
    // Carries the new local matrix through the scene before the draw. Without it the visibility
    // test could still use the old place.
    scene->Update();
    StartCallLog();
    leaves->Render();
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 0u);
    // The object is rejected before its constants are uploaded, not just before it is drawn.
    EXPECT_EQ(Calls(D3D9Call::SetVertexShaderConstantF), 0u);
}

TEST_F(LeavesTest, TheShadowRouteSetsItsMatrixAndShaderAndNoStates)
{
    SetWaves();
    // Switched off on purpose: c18 is still expected below, because this route writes it whether
    // the leaves are lit or not.
    leaves->SetLighting(false);
    D3DXMATRIX shadow;
    // The negative scale and the two different offsets make a missing transpose visible: c26 must
    // read (0.5, 0, 0, 0.5) and c27 (0, -0.5, 0, 0.25).
    D3DXMatrixScaling(&shadow, 0.5f, -0.5f, 1.0f);
    shadow._41 = 0.5f;
    shadow._42 = 0.25f;
    leaves->SetProjectionShadowMatrix(shadow);
    leaves->SetUseProjectionShadows(true);
    // The plain route would turn blending on and set stage 3 to index 3. Both must keep these
    // values, which shows that the shadow route leaves the states alone.
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    manager->SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 0);
    StartCallLog();
    const std::vector<float> c = RenderAndReadConstants(1.0f);
    EXPECT_EQ(Reg(c, 18), (std::vector<float>{0.9f, 0.8f, 0.7f, 0.6f})) << "lit or not";
    // Takes c26 to c29, so on this route c26 holds the first matrix register where the plain route
    // puts the ambient colour.
    ExpectTransposed(c, 26, shadow);
    const auto shaders = CallArgs(D3D9Call::SetVertexShader);
    ASSERT_FALSE(shaders.empty());
    EXPECT_EQ(shaders.front()[0], reinterpret_cast<uintptr_t>(leaves->GetProjectionShadowShader()));
    EXPECT_EQ(manager->GetRenderState(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});
    EXPECT_EQ(manager->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX), 0u);
}

TEST_F(LeavesTest, AShadowLeavesWithoutItsShaderDrawsThePlainRoute)
{
    leaves->SetUseProjectionShadows(true);
    // The switch alone does not choose the shadow route: with a null shader the draw falls back to
    // the plain one, including its states.
    leaves->SetProjectionShadowShader(nullptr);
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    StartCallLog();
    leaves->Render();
    const auto shaders = CallArgs(D3D9Call::SetVertexShader);
    ASSERT_FALSE(shaders.empty());
    EXPECT_EQ(shaders.front()[0], reinterpret_cast<uintptr_t>(leaves->GetVertexShader()));
    EXPECT_EQ(manager->GetRenderState(D3DRS_ALPHABLENDENABLE), DWORD{TRUE});
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
}

TEST_F(LeavesTest, WithoutAShaderTheStatesAreSetAndTheMeshesUseTheirOwnFormat)
{
    leaves->SetVertexShader(nullptr);
    manager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager->SetTextureStageState(5, D3DTSS_TEXCOORDINDEX, 0);
    StartCallLog();
    leaves->Render();
    // Constants are only of use to a shader, so with none bound not a single upload may happen,
    // while the states are still set.
    EXPECT_EQ(Calls(D3D9Call::SetVertexShaderConstantF), 0u);
    EXPECT_EQ(manager->GetRenderState(D3DRS_ALPHATESTENABLE), DWORD{TRUE});
    EXPECT_EQ(manager->GetTextureStageState(5, D3DTSS_TEXCOORDINDEX), 5u);
    const auto formats = CallArgs(D3D9Call::SetFVF);
    ASSERT_FALSE(formats.empty());
    // With no leaf declaration in force, the mesh sets the format of its own vertices: position,
    // normal and two texture coordinate sets.
    EXPECT_EQ(formats.front()[0], uint64_t{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2});
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
}

TEST_F(LeavesTest, TheEffectRouteWritesTheWaveVariablesByTheWriteRule)
{
    SetWaves();
    // Pins the wind strength to the min scale of 2, so the expected values do not depend on the
    // time.
    leaves->SetWindChangeFrequency(0.0f);
    leaves->SetUseEffect(true);
    // The variables must be added to the technique of the mesh that Render draws, since that is
    // where it looks them up.
    Material* material = leaves->GetObject()->GetMesh(0)->GetMaterial();
    ASSERT_NE(material, nullptr);
    Technique* technique = material->GetTechnique();
    ASSERT_NE(technique, nullptr) << "the leaf material has a technique on the reference device";
    // Present and undefined, present as a vector, present as another kind, missing.
    for (const char* name : {"waveDistortx", "waveDistorty", "waveDirx", "waveDiry"})
        technique->AddVariableReference(name, 0, "", "", "", "");
    // Old contents that must be replaced: a variable that already holds a vector is written again.
    technique->GetVariable("waveDistorty")->SetVector(D3DXVECTOR4(9, 9, 9, 9));
    // A variable of another kind must be left as it is, so the type and the 7 are both checked
    // after the draw.
    technique->GetVariable("waveDiry")->SetDWORD(7);
    const TuningTest::LogCapture log;
    StartCallLog();
    leaves->Render();
    EXPECT_EQ(Vec(*technique->GetVariable("waveDistortx")->GetVector()), (std::vector<float>{2, 4, 6, 8}));
    EXPECT_EQ(Vec(*technique->GetVariable("waveDistorty")->GetVector()),
              (std::vector<float>{10, 12, 14, 16}));
    EXPECT_EQ(technique->GetVariable("waveDistorty")->GetType(), TVVector);
    const auto dirX = Vec(*technique->GetVariable("waveDirx")->GetVector());
    // The directions are multiplied by the wave frequency and not by the wind strength: 0.1 times
    // 0.125 is 0.0125.
    EXPECT_FLOAT_EQ(dirX[0], 0.1f * 0.125f);
    EXPECT_FLOAT_EQ(dirX[3], 0.4f * 0.125f);
    EXPECT_EQ(technique->GetVariable("waveDiry")->GetType(), TVDWORD);
    EXPECT_EQ(*technique->GetVariable("waveDiry")->GetDWORD(), 7u);
    const std::string effect = technique->GetEffectName();
    // Only the two missing variables are reported, in the order they are written. The one skipped
    // for its kind leaves no message.
    EXPECT_EQ(log.Text(), "Error: Can't find variable \"waveDistortz\" in effect \"" + effect +
                              "\"\nError: Can't find variable \"waveSpeed\" in effect \"" + effect + "\"\n");
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
}

TEST_F(LeavesTest, AnEffectWithoutTheWaveVariablesIsSkippedSilently)
{
    // Unlike the test before, no wave variable is added to the technique. An effect that has none
    // of them is taken as one without waves, so no errors are logged.
    leaves->SetUseEffect(true);
    const TuningTest::LogCapture log;
    leaves->Render();
    EXPECT_EQ(log.Text(), "");
}

} // namespace
