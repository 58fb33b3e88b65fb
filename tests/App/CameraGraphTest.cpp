// The camera graph in a real collision world: which flights a box blocks, the reach of
// the next-camera radius, the groups, rotated obstacles, flights along the X axis, the
// rebuild on a radius change, and the debug drawing of the world and the tour.
#include "App/ContactSensorCallback.h"
#include "CameraTestSupport.h"
#include "Engine/Graphics/DebugInfo.h"

#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CameraTest;

// Builds a fresh CameraControl with its own collision world for each test, puts boxes and still
// cameras into it, and checks which flights are possible. Free asks about one flight directly,
// while Successors reads the graph that RebuildCameraGraph makes from the cameras and obstacles
// added so far. Cameras and boxes therefore have to be added before the rebuild. A changed tunnel
// radius reaches the control through the registered tuning and rebuilds the graph without a
// further call.
constexpr float kTunnelRadius = 2.0f;

// The fixture owns the cameras and lends the control raw pointers to them, so their lifetimes have
// to be ended in the right order by TearDown.
class CameraGraphTest : public MeshTest::MeshFixture {
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // In this mode the clock stands where SetTime puts it, so the tour's phases do not depend
        // on how fast the test runs.
        SetDebugTimerMode();
        control = std::make_unique<CameraControl>();
        // Both values are set before RegisterTuning, so the control has them before a graph is
        // built.
        SetTuning(tuning, "CameraTunnelRadius", kTunnelRadius);
        SetTuning(tuning, "NextCameraRadius", 600.0f);
        control->RegisterTuning(tuning, "Camera.Control");
        // Obstacles added without a world are dropped, so the world has to exist before a test
        // places its boxes.
        control->CreateCollisionWorld();
    }

    void TearDown() override
    {
        // The control goes first because it holds pointers to the cameras, and both go before the
        // base class takes down the scene.
        control.reset();
        cameras.clear();
        ResetTimerModeForTests();
        MeshFixture::TearDown();
    }

    // A box registered with the scene, placed, and made an obstacle.
    GeomObject* Obstacle(const D3DXVECTOR3& half, const D3DXMATRIX& placement)
    {
        // The counter gives each box its own name, so several can be registered in one scene.
        auto* box = new GeomObject(BoxRecord("Camera_obstacle" + std::to_string(++boxes), half, placement),
                                   scene.get());
        scene->AddObject(box);
        // Brings the box's world matrix up to date before AddObstacle, so that the obstacle stands
        // where the placement says.
        scene->GetRoot()->UpdateHierarchy();
        control->AddObstacle(box);
        return box;
    }

    Camera* Add(const std::string& name, int32_t group, const D3DXVECTOR3& at)
    {
        // A single key at time 0 keeps the camera still. The list keeps the order of adding, so
        // cameras[0] is the first camera of a test.
        cameras.push_back(MakeCamera(name, {{0, At(at.x, at.y, at.z)}}));
        control->AddCamera(cameras.back().get(), group);
        return cameras.back().get();
    }

    // The names of the record's successors.
    std::vector<std::string> Successors(const std::string& name) const
    {
        // Names come in the order the record holds its successors, and the tests compare that
        // order too. An unknown name gives an empty list, just like a camera without successors.
        std::vector<std::string> names;
        for (const CameraRecord& record : control->GetCameras())
            if (record.camera->GetName() == name)
                for (const CameraRecord* successor : record.successors.GetItems())
                    names.push_back(successor->camera->GetName());
        return names;
    }

    // Passes just the ends and the radius, so groups and the next-camera radius play no part in
    // the answer.
    bool Free(const D3DXVECTOR3& from, const D3DXVECTOR3& to) const
    {
        return control->IsTunnelFree(from, to, kTunnelRadius);
    }

    // Declared before the control that registers with it, so it is also destroyed later.
    TuningControl tuning;
    std::unique_ptr<CameraControl> control;
    std::vector<CameraPtr> cameras;
    int boxes = 0;
};

TEST_F(CameraGraphTest, CamerasBeyondTheNextCameraRadiusGetNoSuccessor)
{
    // With a radius of 600, the first and third cameras reach each other at 500. The second is 700
    // from the first and about 860 from the third, so it stays alone.
    Add("Camera01_01", 1, {0, 0, 0});
    Add("Camera02_01", 2, {700, 0, 0});
    Add("Camera03_01", 3, {0, 500, 0});
    control->RebuildCameraGraph();
    EXPECT_EQ(Successors("Camera01_01"), (std::vector<std::string>{"Camera03_01"}));
    EXPECT_TRUE(Successors("Camera02_01").empty()) << "700 units from the nearest";
}

TEST_F(CameraGraphTest, ABoxBlocksWhatTheTunnelTouchesEvenWhenItOnlyGrazesIt)
{
    // The tunnel from (0, 0, 0) to (100, 0, 0) has radius 2; a box whose near face stands
    // at y = 1.9 (a graze) or y = 3 (clear of it) beside the flight.
    struct Case {
        float nearFace;
        bool free;
    };
    // In the last case the box spans y from -10 to 0, so its top face lies on the flight's axis.
    for (const Case c : {Case{1.9f, false}, Case{3.0f, true}, Case{-10.0f, false}}) {
        SCOPED_TRACE(c.nearFace);
        // Each case needs an empty world, or the box of the case before would still block. The
        // framework itself calls the TearDown for the last case.
        TearDown();
        SetUp();
        // The box is 5 high on either side of its centre, so a centre at nearFace + 5 puts the
        // lower face at nearFace.
        Obstacle({10, 5, 10}, At(50, c.nearFace + 5, 0));
        EXPECT_EQ(Free({0, 0, 0}, {100, 0, 0}), c.free);
    }
}

TEST_F(CameraGraphTest, SameGroupNeverFollowsGroupZeroFollowsAny)
{
    // The cameras are at most about 71 apart with nothing between them, so the groups alone decide
    // who follows whom.
    Add("Camera01_01", 1, {0, 0, 0});
    Add("Camera01_02", 1, {50, 0, 0});
    Add("Camera00_01", 0, {0, 50, 0});
    Add("Camera00_02", 0, {50, 50, 0});
    control->RebuildCameraGraph();
    EXPECT_EQ(Successors("Camera01_01"), (std::vector<std::string>{"Camera00_01", "Camera00_02"}));
    EXPECT_EQ(Successors("Camera01_02"), (std::vector<std::string>{"Camera00_01", "Camera00_02"}));
    // Group zero may follow its own group as well, but a camera is not its own successor.
    EXPECT_EQ(Successors("Camera00_01"),
              (std::vector<std::string>{"Camera01_01", "Camera01_02", "Camera00_02"}));
}

TEST_F(CameraGraphTest, ARotatedBoxBlocksWhereItIsDrawn)
{
    // A wall 60 long and 2 thick along the diagonal y = x, centred at (50, 50): it crosses
    // y = 60 at x = 60 and ends at x = 72; unturned it would miss the first flight and
    // block the second.
    Obstacle({30, 1, 20}, TurnedAt(45.0f, 50, 50, 0));
    EXPECT_FALSE(Free({0, 60, 0}, {100, 60, 0})) << "through the wall";
    // The wall's far corner is at about x = 71.9, from 50 + (30 + 1) * 0.707, and the tunnel
    // starts at x = 76, from 78 - 2.
    EXPECT_TRUE(Free({78, 0, 0}, {78, 100, 0})) << "beyond its end";
    // Diagonal flights: the tunnel turns with the flight.
    EXPECT_TRUE(Free({0, 20, 0}, {80, 100, 0})) << "beside the wall, parallel to it";
    // This flight runs along x + y = 100 and meets the wall at right angles in its centre, (50,
    // 50).
    EXPECT_FALSE(Free({20, 80, 0}, {80, 20, 0})) << "across the wall";
}

TEST_F(CameraGraphTest, FlightsAlongTheXAxisAreBlockedByABoxOnThem)
{
    // The box spans 45 to 55 in x and -5 to 5 in y. The flight beside it stays above y = 18, and
    // the short one ends 5 units before the box.
    Obstacle({5, 5, 5}, At(50, 0, 0));
    EXPECT_FALSE(Free({100, 0, 0}, {0, 0, 0})) << "along -X";
    EXPECT_FALSE(Free({0, 0, 0}, {100, 0, 0})) << "along +X";
    EXPECT_TRUE(Free({100, 20, 0}, {0, 20, 0})) << "beside it";
    EXPECT_TRUE(Free({0, 0, 0}, {40, 0, 0})) << "ending before it";
}

TEST_F(CameraGraphTest, ChangingTheTunnelRadiusRebuildsTheGraphAndRestartsTheTour)
{
    // A box 6 units beside the flight: a tunnel of radius 2 passes, one of 10 does not.
    Obstacle({10, 2, 10}, At(50, 8, 0));
    Add("Camera01_01", 1, {0, 0, 0});
    Add("Camera02_01", 2, {100, 0, 0});
    control->AddStartupCamera(cameras[0].get());
    control->RebuildCameraGraph();
    ASSERT_EQ(Successors("Camera01_01"), (std::vector<std::string>{"Camera02_01"}));
    // The tour has to leave its first phase here, or the return to kWaitAtStart below would prove
    // nothing.
    GetGlobalTimer()->SetTime(100.0f);
    control->Update();
    control->Update();
    ASSERT_NE(control->GetPhase(), CameraControl::kWaitAtStart);

    // The new radius of 10 is more than the gap of 6, so the only link is lost. No explicit
    // rebuild is called: the tuning change has to cause it.
    ChangeTuning(tuning, "CameraTunnelRadius", 10.0f);
    EXPECT_TRUE(Successors("Camera01_01").empty());
    EXPECT_EQ(control->GetPhase(), CameraControl::kWaitAtStart) << "the tour starts again";
    EXPECT_EQ(control->GetCurrentCamera(), cameras[0].get());

    // Floats near 10 are about 0.000001 apart, so adding 1e-8 gives 10 again. The real change back
    // to 2 must still take effect after this one.
    ChangeTuning(tuning, "CameraTunnelRadius", 10.0f + 1e-8f);
    ChangeTuning(tuning, "CameraTunnelRadius", 2.0f);
    EXPECT_EQ(Successors("Camera01_01"), (std::vector<std::string>{"Camera02_01"}));
}

TEST_F(CameraGraphTest, ReleaseLeavesNoWorldAndAddsNothingAfterwards)
{
    Obstacle({5, 5, 5}, At(50, 0, 0));
    ASSERT_EQ(control->GetWorld()->getNumCollisionObjects(), 1);
    control->ReleaseCollisionWorld();
    EXPECT_EQ(control->GetWorld(), nullptr);
    // Adding a box or a camera and rebuilding must all cope with the null world.
    Obstacle({5, 5, 5}, At(50, 0, 0));
    Add("Camera01_01", 1, {0, 0, 0});
    control->RebuildCameraGraph();
    EXPECT_TRUE(control->GetCameras().empty()) << "no world: no graph";
}

TEST_F(CameraGraphTest, ContactSensorHonoursFiltersAndClearsItsFlagOnAContact)
{
    // Neither a motion state nor a shape is needed, because the callback is called by hand and no
    // simulation runs.
    btRigidBody body(0.0f, nullptr, nullptr);
    ContactSensorCallback sensor(body);
    EXPECT_TRUE(sensor.free);
    btBroadphaseProxy proxy;
    // Bullet keeps the collision object behind a proxy in this field, so it is filled in before
    // the filter is asked.
    proxy.m_clientObject = &body;
    proxy.m_collisionFilterGroup = btBroadphaseProxy::StaticFilter;
    proxy.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    EXPECT_TRUE(sensor.needsCollision(&proxy));
    // Filtering works both ways: each side's mask must contain the other's group. A mask of
    // StaticFilter alone leaves out the default group of the sensor.
    proxy.m_collisionFilterMask = btBroadphaseProxy::StaticFilter;
    EXPECT_FALSE(sensor.needsCollision(&proxy)) << "the proxy does not collide with the sensor's group";
    btManifoldPoint point;
    // The contact is reported with null objects, so the sensor must note that there was one
    // without looking at what was hit.
    EXPECT_EQ(sensor.addSingleResult(point, nullptr, 0, 0, nullptr, 0, 0), 0.0f);
    EXPECT_FALSE(sensor.free);
}

TEST_F(CameraGraphTest, DebugDrawingOfTheWorldAndTheTour)
{
    CDebugInfo& debug = *CDebugInfo::GetInstance();
    // The debug output is a shared singleton, so it is emptied before and after to keep lines and
    // messages from leaking between tests.
    debug.Reset();
    BulletDebugDraw& draw = control->GetDebugDraw();
    EXPECT_EQ(draw.getDebugMode(), 1) << "wire frames";
    const size_t before = debug.GetLines().GetVertexCount();
    draw.drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(1, 0, 0));
    EXPECT_GT(debug.GetLines().GetVertexCount(), before);

    Add("Camera01_01", 1, {0, 0, 0});
    Add("Camera02_01", 2, {900, 0, 0});
    control->AddStartupCamera(cameras[0].get());
    control->RebuildCameraGraph();
    control->DrawDebugInfo();
    const std::vector<std::string>& messages = debug.GetMessages();
    ASSERT_GE(messages.size(), 4u);
    // Messages are counted from the end, so earlier ones do not matter.
    EXPECT_EQ(messages[messages.size() - 4], "camera: Camera01_01");
    EXPECT_EQ(messages[messages.size() - 3], "camera phase: 0");
    EXPECT_EQ(messages.back(), "Num bad cameras: 2") << "900 units apart, neither reaches the other";
    debug.Reset();
}

} // namespace
