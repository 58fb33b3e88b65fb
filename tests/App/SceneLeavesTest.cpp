// The swaying branches of the scene application: the groups of "Leaves.txt", the wave
// and wind constants from the tuning tree, and the leaves' drawing after the scene.
#include "SceneSetUpFixture.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Nature/Leaves.h"
#include "Nature/LeavesController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AppTest::SceneSetUpFixture;
using Platform::D3D9Call;

// The 27 values of one group. WaveDistort has only X, Y and Z, since each of them fills a whole
// vector, while the other vectors name all four components. Each suffix begins with a dot because
// it is joined straight to the group's name.
constexpr const char* kConstantSuffixes[] = {
    ".WaveDistort.X",        ".WaveDistort.Y",       ".WaveDistort.Z",       ".WaveDirX.X",
    ".WaveDirX.Y",           ".WaveDirX.Z",          ".WaveDirX.W",          ".WaveDirY.X",
    ".WaveDirY.Y",           ".WaveDirY.Z",          ".WaveDirY.W",          ".WaveSpeed.X",
    ".WaveSpeed.Y",          ".WaveSpeed.Z",         ".WaveSpeed.W",         ".LightingWaveScale.X",
    ".LightingWaveScale.Y",  ".LightingWaveScale.Z", ".LightingWaveScale.W", ".LightingScaleBias.X",
    ".LightingScaleBias.Y",  ".LightingScaleBias.Z", ".LightingScaleBias.W", ".WaveFrequency",
    ".Wind.ChangeFrequency", ".Wind.MaxScale",       ".Wind.MinScale",
};

// The group "Leaves" gives "Leaves.Leaves.WaveSpeed.X". An empty group name leaves two dots in a
// row, as in "Leaves..WaveSpeed.X".
std::vector<std::string> GroupNames(const std::string& group)
{
    std::vector<std::string> names;
    for (const char* suffix : kConstantSuffixes)
        names.push_back("Leaves." + group + suffix);
    return names;
}

// Keeps the order of the group, so a comparison checks the order of the list as well as its
// members. The group holds plain pointers, so call this only while the scene's objects live.
std::vector<std::string> Names(const CGlimmWyldraApp::TLeafGroup& group)
{
    std::vector<std::string> names;
    for (GeomObject* object : group.objects)
        names.push_back(object->GetName());
    return names;
}

// The checks are not fatal, so one run reports every component that differs.
void ExpectVector(const D3DXVECTOR4& actual, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
    EXPECT_FLOAT_EQ(actual.w, w);
}

class SceneLeavesTest : public SceneSetUpFixture {
protected:
    // Goes through the controller without a check, so it can be called only between InitScene and
    // CleanupScene.
    Leaves* Find(const std::string& name) { return app->m_pLeavesController->FindLeaves(name); }
    // Dereferences the tree's pointer unchecked, so use it only for names the tree already holds.
    float Value(const std::string& name) { return *app->m_Tuning.GetValuePtr(name); }

    // The position is an index into the whole call log, the same scale as the draws' positions, so
    // the two can be compared to tell which came first.
    struct StateCall {
        D3DRENDERSTATETYPE state;
        DWORD value;
        size_t position;
    };
    // Every SetRenderState of the call log, and where the draws stand in it.
    void ReadCallLog(std::vector<StateCall>& states, std::vector<size_t>& draws,
                     std::vector<UINT>& drawnVertices)
    {
        // Appends to the three vectors without clearing them, so they should come in empty. draws
        // and drawnVertices grow together, one entry for each indexed draw.
        const auto& log = Hooks().CallLog();
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].call == D3D9Call::SetRenderState)
                states.push_back({D3DRENDERSTATETYPE(log[i].args[0]), DWORD(log[i].args[1]), i});
            if (log[i].call == D3D9Call::DrawIndexedPrimitive) {
                draws.push_back(i);
                // The fourth argument of DrawIndexedPrimitive is the number of vertices, which the
                // draw test uses to tell the objects apart.
                drawnVertices.push_back(UINT(log[i].args[3]));
            }
        }
    }
};

TEST_F(SceneLeavesTest, GroupsFollowTheHeadersAndObjectsBeforeAnyHeaderFormTheUnnamedGroup)
{
    // Covers the odd lines in one list: an object before any header, a header with nothing below
    // it, two broken headers, an unknown object, and "Stars0", which is only the beginning of a
    // real name and must not match Stars01.
    WriteList("Leaves.txt",
              "Branch01\n\n[First]\n[Second]\nStars01\n[\n[]\nSunset01\nNoSuchObject\nStars0\n");
    app->InitScene();
    ASSERT_EQ(app->m_LeafGroups.size(), 2u);
    EXPECT_EQ(app->m_LeafGroups[0].name, "");
    EXPECT_EQ(Names(app->m_LeafGroups[0]), std::vector<std::string>{"Branch01"});
    // "[First]" had nothing below it; "[" and "[]" name no group, so Sunset01 stays in "Second".
    EXPECT_EQ(app->m_LeafGroups[1].name, "Second");
    EXPECT_EQ(Names(app->m_LeafGroups[1]), (std::vector<std::string>{"Stars01", "Sunset01"}));
    // Branch01, Stars01 and Sunset01 count over both groups, and the two unknown names add
    // nothing.
    EXPECT_EQ(app->m_pLeavesController->GetLeavesCount(), 3);
    EXPECT_TRUE(app->m_Tuning.HasParameter("Leaves..WaveSpeed.X")) << "the unnamed group's keys";
    EXPECT_TRUE(app->m_Tuning.HasParameter("Leaves.Second.Wind.MinScale"));
    // A dropped group registers no parameters either.
    EXPECT_FALSE(app->m_Tuning.HasParameter("Leaves.First.WaveSpeed.X"));
    // The leaves draw them now: out of the scene's map, still in its tree.
    EXPECT_EQ(MainScene().GetGeomObject("Branch01"), nullptr);
    ASSERT_NE(Find("Branch01"), nullptr);
    EXPECT_NE(Find("Branch01")->GetObject()->GetParent(), nullptr);
}

TEST_F(SceneLeavesTest, TheShippedListAndValuesReachTheBranch)
{
    // Has to come before InitScene, which would otherwise find only zeros and take the defaults.
    UseBuiltInTuning(GroupNames("Leaves"));
    app->InitScene();
    ASSERT_EQ(app->m_LeafGroups.size(), 1u);
    EXPECT_EQ(app->m_LeafGroups[0].name, "Leaves");
    EXPECT_EQ(Names(app->m_LeafGroups[0]), std::vector<std::string>{"Branch01"})
        << "only Branch01 is in the pack";
    Leaves* branch = Find("Branch01");
    ASSERT_NE(branch, nullptr);
    // The single tuning value WaveDistort.X, 50, fills all four components.
    ExpectVector(branch->GetWaveDistortX(), 50, 50, 50, 50);
    ExpectVector(branch->GetWaveDistortZ(), 5, 5, 5, 5);
    ExpectVector(branch->GetWaveDirX(), 0.5f, 0.5f, 0.2f, 0);
    ExpectVector(branch->GetWaveDirY(), 0.5f, 0.5f, 0.1f, 0);
    ExpectVector(branch->GetWaveSpeed(), 0.3f, 0.3f, 0.3f, 0);
    ExpectVector(branch->GetLightingWaveScale(), 0.5f, 0.5f, 0.5f, 5);
    ExpectVector(branch->GetLightingScaleBias(), 0.7f, 0.7f, 0.7f, 0);
    EXPECT_FLOAT_EQ(branch->GetWaveFrequency(), 0.1f);
    EXPECT_FLOAT_EQ(branch->GetWindChangeFrequency(), 0.0f);
    EXPECT_FLOAT_EQ(branch->GetWindMaxScale(), 1.0f);
    EXPECT_FLOAT_EQ(branch->GetWindMinScale(), 0.05f);
}

TEST_F(SceneLeavesTest, AGroupWhoseValuesAllReadZeroTakesTheDefaultsInTheTreeAndTheLeaves)
{
    // No tuning is loaded here, so all 27 values read zero when the set-up looks at them.
    app->InitScene();
    Leaves* branch = Find("Branch01");
    ASSERT_NE(branch, nullptr);
    // The defaults are written back to the tree, so it shows the same numbers the leaves use.
    EXPECT_FLOAT_EQ(Value("Leaves.Leaves.WaveDirY.Y"), -0.119f);
    EXPECT_FLOAT_EQ(Value("Leaves.Leaves.Wind.MinScale"), 0.1f);
    // Not the zeros read before: the branch sways from the first frame.
    ExpectVector(branch->GetWaveDistortY(), 1, 1, 1, 1);
    ExpectVector(branch->GetWaveDirX(), -0.004f, 0.021f, 0.025f, 0.048f);
    ExpectVector(branch->GetWaveDirY(), 0.044f, -0.119f, 0.015f, -0.052f);
    ExpectVector(branch->GetWaveSpeed(), 1, 1, 1, 1);
    // Zero is the default itself here, unlike in the neighbouring vectors.
    ExpectVector(branch->GetLightingWaveScale(), 0, 0, 0, 0);
    ExpectVector(branch->GetLightingScaleBias(), 0.2f, 0.7f, 0.2f, 0);
    EXPECT_FLOAT_EQ(branch->GetWaveFrequency(), 0.02f);
    EXPECT_FLOAT_EQ(branch->GetWindChangeFrequency(), 1.0f);
    EXPECT_FLOAT_EQ(branch->GetWindMaxScale(), 0.5f);
    EXPECT_FLOAT_EQ(branch->GetWindMinScale(), 0.1f);

    // One tuned value is a tuned group: the others stay 0.
    DeleteMainScene();
    // The tuning tree outlives the scene and still holds the defaults written by the first set-up.
    // They must be zeroed again, or the second InitScene would find a group full of values.
    for (const std::string& name : GroupNames("Leaves"))
        *app->m_Tuning.GetValuePtr(name) = 0.0f;
    *app->m_Tuning.GetValuePtr("Leaves.Leaves.WaveFrequency") = 0.5f;
    app->InitScene();
    // Fetched again, since the old pointer belonged to the leaves that went with the first scene.
    branch = Find("Branch01");
    EXPECT_FLOAT_EQ(branch->GetWaveFrequency(), 0.5f);
    ExpectVector(branch->GetWaveSpeed(), 0, 0, 0, 0);
    // The tree keeps its zero as well, so no default was written over it.
    EXPECT_FLOAT_EQ(Value("Leaves.Leaves.WaveSpeed.X"), 0.0f);
}

TEST_F(SceneLeavesTest, ApplyLeafConstantsCarriesAChangedValueToEveryLeafObjectOfTheGroup)
{
    WriteList("Leaves.txt", "[Leaves]\nBranch01\nStars01\n");
    app->InitScene();
    *app->m_Tuning.GetValuePtr("Leaves.Leaves.WaveSpeed.X") = 0.7f;
    // Writing to the tree alone does not reach the leaves in this test; this call hands the
    // group's values to its objects.
    app->ApplyLeafConstants();
    for (const char* name : {"Branch01", "Stars01"}) {
        ASSERT_NE(Find(name), nullptr) << name;
        // Only X was changed. The other three components are still the default 1, which the set-up
        // gave to the untuned group.
        ExpectVector(Find(name)->GetWaveSpeed(), 0.7f, 1, 1, 1);
    }
}

TEST_F(SceneLeavesTest, DrawLeavesBlendsAndUnclipsBetweenPushAndPopAndDrawsFarToNear)
{
    WriteList("Leaves.txt", "[Leaves]\nBranch01\nStars01\n");
    app->InitScene();
    device->BeginScene();
    app->RenderScene();
    // From (0, -10, 0) towards the pack's objects: Branch01 stands 15 away, Stars01 (placed
    // at the origin) 10.
    Camera camera("LeavesView");
    camera.SetNearPlane(1.0f);
    camera.SetFarPlane(1000.0f);
    camera.SetFieldOfView(1.0f);
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, 0.0f, -10.0f, 0.0f);
    camera.SetLocalMatrix(place);
    // The matrix is used a second time here, reset to the identity as the parent's transform, so
    // the order matters: the local matrix had to be handed over first.
    camera.UpdateTransform(*D3DXMatrixIdentity(&place));
    camera.SetTargetPoint(D3DXVECTOR3(0.0f, 20.0f, 0.0f));
    MainScene().SetCurrentCamera(&camera);
    camera.Apply(device);
    // The scene's culling of this view, which the leaves' objects are still part of.
    MainScene().UpdateAndRender();
    // Each value differs from its partner at the same index in the list below, so both setting and
    // restoring it are real changes of state. Keep the two lists in the same order.
    const std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> before = {{D3DRS_SRCBLEND, D3DBLEND_ONE},
                                                                      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                                                                      {D3DRS_ALPHABLENDENABLE, FALSE},
                                                                      {D3DRS_ALPHATESTENABLE, FALSE},
                                                                      {D3DRS_CLIPPLANEENABLE, 1}};
    const std::vector<DWORD> during = {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, TRUE, 0};
    for (const auto& [state, value] : before)
        manager->SetRenderState(state, value);
    // Begins after the full frame and the preparing states, so the log holds the calls of
    // DrawLeaves alone.
    StartCallLog();
    app->DrawLeaves();
    device->EndScene();

    std::vector<StateCall> states;
    std::vector<size_t> draws;
    std::vector<UINT> drawnVertices;
    ReadCallLog(states, draws, drawnVertices);
    // The vertex counts identify the objects: 8 is Branch01 at distance 15 and 3 is Stars01 at 10.
    // Blended surfaces need the farther one drawn first.
    EXPECT_EQ(drawnVertices, (std::vector<UINT>{8, 3})) << "Branch01 first, then the nearer Stars01";
    // The loop below uses front() and back() of the draws, which need at least one entry.
    ASSERT_FALSE(draws.empty());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "state " << before[i].first);
        std::vector<const StateCall*> calls;
        for (const StateCall& call : states)
            if (call.state == before[i].first)
                calls.push_back(&call);
        // One call sets the state and another restores it, so fewer than two means that one of
        // them did not happen.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front()->value, during[i]);
        // The first change must come before the first draw, or that draw would use the state set
        // up above.
        EXPECT_LT(calls.front()->position, draws.front());
        // Popped after the last draw.
        EXPECT_EQ(calls.back()->value, before[i].second);
        EXPECT_GT(calls.back()->position, draws.back());
        EXPECT_EQ(DeviceRenderState(before[i].first), before[i].second);
    }
    EXPECT_EQ(app->m_pLeavesController->GetLeaves(0)->GetName(), "Branch01");
    // The scene holds a pointer to the local camera. It is cleared before the camera goes out of
    // scope, because TearDown still works with the scene.
    MainScene().SetCurrentCamera(nullptr);
}

TEST_F(SceneLeavesTest, TheLeavesFogIsReadOnceFromItsOwnValues)
{
    UseBuiltInTuning(
        std::vector<std::string>{"Fog.Mode", "Fog.LeavesDensity", "Fog.LinearStart", "Fog.LinearEnd"});
    *app->m_Tuning.GetValue("Fog.Color.g", 0.0f) = 0.5f;
    app->InitScene();
    device->BeginScene();
    app->RenderScene();
    *app->m_Tuning.GetValuePtr("Fog.LeavesDensity") = 0.5f;
    // The second frame runs after the density was changed to 0.5, and the record must still hold
    // the 0.001 of the first.
    app->RenderScene();
    device->EndScene();
    const TFogRecord& fog = app->m_pLeavesController->GetFog();
    // Only green was set: 0.5 * 255 = 127.5 rounds up to 0x80, while red and blue stay 0.
    EXPECT_EQ(fog.color, 0xFF008000u);
    EXPECT_EQ(fog.mode, 3);
    EXPECT_FLOAT_EQ(fog.density, 0.001f);
    EXPECT_FLOAT_EQ(fog.linearStart, 100.0f);
    EXPECT_FLOAT_EQ(fog.linearEnd, 2000.0f);
}

TEST_F(SceneLeavesTest, TheLeavesGoWithTheSceneCleanUpAndAMissingListMakesNone)
{
    // There is no controller before InitScene, and the call must pass without one.
    app->DrawLeaves();
    app->InitScene();
    ASSERT_NE(app->m_pLeavesController, nullptr);
    app->CleanupScene();
    EXPECT_EQ(app->m_pLeavesController, nullptr);
    EXPECT_TRUE(app->m_LeafGroups.empty());

    DeleteMainScene();
    // The empty file in the test's own folder hides the fixture's list of the same name.
    WriteList("Leaves.txt", "");
    app->InitScene();
    EXPECT_TRUE(app->m_LeafGroups.empty());
    // The controller is still made, only without leaves, so it can be asked for its count.
    EXPECT_EQ(app->m_pLeavesController->GetLeavesCount(), 0);
    // With no group claiming it, Branch01 stays in the scene's map, unlike in the tests where the
    // leaves take it over.
    EXPECT_NE(MainScene().GetGeomObject("Branch01"), nullptr);
}

} // namespace
