// The camera set-up over the fixture packs: which cameras join the tour and with which
// group, the near and far planes and aspect ratio of every camera, the obstacles taken out
// of the scene into the tour's world, and the start-up list.
#include "SceneSetUpFixture.h"

#include "App/StartupCameras.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"

#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using AppTest::SceneSetUpFixture;

// Runs the application's whole scene set-up and looks at what reached the camera tour and what
// stayed in the main scene. InitScene reads the tuning, the monitor's aspect ratio and the
// start-up list, so a test that wants other values sets them before calling it. The tour and the
// scene then hold the same camera objects, whereas obstacles pass into the tour's ownership.
class CameraSetUpTest : public SceneSetUpFixture {
protected:
    CameraControl& Tour() { return app->m_CameraControl; }

    D3DXVECTOR3 PositionOf(const std::string& camera)
    {
        // Takes the first animation key, so the camera must exist and have one. Direct3D matrices
        // keep the translation in the fourth row.
        const D3DXMATRIX key = MainScene().GetCamera(camera)->GetAnimationKey(0).matrix;
        return {key._41, key._42, key._43};
    }
};

TEST_F(CameraSetUpTest, TourCamerasJoinByNameWithTheirGroupAndEveryCameraTakesPlanesAndAspect)
{
    UseBuiltInTuning(std::array{"ControlledCamera.NearPlane", "ControlledCamera.FarPlane"});
    // Set before InitScene, which hands the value on to the cameras.
    app->m_fMonitorAspect = 1.6f;
    app->InitScene();
    std::vector<std::pair<std::string, int32_t>> joined;
    for (const CameraControl::InputCamera& input : Tour().GetInputCameras())
        joined.emplace_back(input.camera->GetName(), input.group);
    // The group is the number after "Camera", so 01 gives 1 and 03 gives 3. Joining takes two
    // digits, an underscore and two more digits.
    EXPECT_EQ(joined, (std::vector<std::pair<std::string, int32_t>>{{"Camera01_01", 1}, {"Camera03_02", 3}}))
        << "not Camera01, Camera3, CameraT01_01 nor Camera_track01";
    for (const char* name :
         {"Camera01", "Camera01_01", "Camera03_02", "Camera3", "CameraT01_01", "Camera_track01"}) {
        SCOPED_TRACE(name);
        const Camera* camera = MainScene().GetCamera(name);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetNearPlane(), 1.0f);
        EXPECT_EQ(camera->GetFarPlane(), 4000.0f);
        EXPECT_EQ(camera->GetAspectRatio(), 1.6f);
    }
    // A camera in the tour carries two modifiers after the set-up, so zero shows that this one was
    // not taken in.
    EXPECT_EQ(MainScene().GetCamera("Camera_track01")->GetModifierCount(), 0) << "the tour leaves it alone";
}

TEST_F(CameraSetUpTest, ObstaclesLeaveTheSceneYetBlockFlights)
{
    app->InitScene();
    for (const char* name : {"Camera_obstacle01", "Camera_Obstacle07", "Camera_obstacle07"})
        EXPECT_EQ(MainScene().GetGeomObject(name), nullptr) << name << ": taken out of the object map";
    EXPECT_NE(MainScene().GetGeomObject("Camera_obstacle7"), nullptr) << "two digits make an obstacle";
    // The two spellings that differ in the case of one letter are separate objects, and both
    // count.
    ASSERT_EQ(Tour().GetAdoptedObstacles().size(), 3u);
    EXPECT_EQ(Tour().GetWorld()->getNumCollisionObjects(), 3);

    // Leaving the object map does not by itself stop drawing, so the render queue is searched for
    // each obstacle's part as well.
    RenderQueue& queue = MainScene().GetRenderQueue();
    for (const std::unique_ptr<GeomObject>& obstacle : Tour().GetAdoptedObstacles())
        for (int part = 0; part < queue.GetCount(); ++part)
            EXPECT_NE(queue.GetPart(part), obstacle->GetPart(0)) << obstacle->GetName() << " is not drawn";

    // Camera_obstacle01 stands between the two tour cameras.
    EXPECT_FALSE(Tour().IsTunnelFree(PositionOf("Camera01_01"), PositionOf("Camera03_02"), 2.0f));
    // The two cameras are in groups 1 and 3, so the group rule would let them follow each other.
    for (const CameraRecord& record : Tour().GetCameras())
        EXPECT_TRUE(record.successors.GetItems().empty()) << record.camera->GetName();
}

TEST_F(CameraSetUpTest, ACameraListedTwiceAsStartUpCameraCountsOnce)
{
    // Lines are regular expressions, and the second also matches Camera03_02. The three entries
    // thus name two cameras.
    WriteList("startup_cameras.txt", "Camera03_02\nCamera03_0.\nCamera01_01\n");
    app->InitScene();
    ASSERT_EQ(Tour().GetStartupCameras().size(), 3u);
    std::map<std::string, int> starts;
    constexpr int kStarts = 400;
    // Each rebuild restarts the tour and draws a starting camera anew.
    for (int start = 0; start < kStarts; ++start) {
        Tour().RebuildCameraGraph();
        ++starts[Tour().GetCurrentCamera()->GetName()];
    }
    // An even draw between two cameras gives about 200 of 400, with 40 allowed either way. A draw
    // among the three entries would give about 267 and fail.
    EXPECT_NEAR(starts["Camera03_02"], kStarts / 2, kStarts / 10) << "drawn among the cameras, not the lines";
}

TEST_F(CameraSetUpTest, BadLineOfTheStartUpListIsLoggedAndSkipped)
{
    app->InitScene();
    // The parenthesis is never closed, so the first line cannot be compiled, and the second must
    // still be used. The list is read again by the direct call below.
    WriteList("startup_cameras.txt", "(Camera\nCamera03_02\n");
    const std::vector<Camera*> cameras = LoadStartupCameras(MainScene());
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0]->GetName(), "Camera03_02");
    EXPECT_NE(NewLogText().find("Error: bad regular expression \"(Camera\" in \"startup_cameras.txt\".\n"),
              std::string::npos);
}

TEST_F(CameraSetUpTest, CleanupLeavesTheSceneItsCamerasWithoutTheToursNoise)
{
    app->InitScene();
    Camera* camera = MainScene().GetCamera("Camera03_02");
    // The tour attached these two modifiers. The camera belongs to the scene and outlives the
    // tour's clean-up, so they must be taken off it.
    EXPECT_EQ(camera->GetModifierCount(), 2);
    app->CleanupScene();
    EXPECT_EQ(camera->GetModifierCount(), 0);
    EXPECT_EQ(Tour().GetCurrentCamera(), nullptr);
    EXPECT_EQ(Tour().GetWorld(), nullptr);
    // Walks the cameras once more after the clean-up, when a modifier left behind would be used
    // although the tour is done with it.
    MainScene().GetRoot()->UpdateHierarchy();
}

} // namespace
