// The camera tour on the built-in scene with the built-in tuning values: every tour camera
// joins, each has somewhere to go, and the obstacle hulls leave the drawn scene.
#include "BuiltInSceneFixture.h"

#include "App/GlimmWyldraApp.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using AppTest::BuiltInSceneFixture;

// Runs the application's camera setup on the fixture's scene, which the application only borrows.
class BuiltInCameraTourTest : public BuiltInSceneFixture {
protected:
    void SetUp() override
    {
        BuiltInSceneFixture::SetUp();
        app = std::make_unique<CGlimmWyldraApp>("");
        // The defaults have to be in place before InitCameras; the radii of 2 and 600 expected
        // below come from them.
        ASSERT_TRUE(app->m_Tuning.LoadDefaults());
        scene->GetRoot()->UpdateHierarchy();
        app->m_pMainScene = scene.get();
        app->InitCameras();
    }

    void TearDown() override
    {
        // Cleanup runs while the scene is still attached. The pointer is then cleared before the
        // application goes, and the base fixture destroys the scene last.
        app->CleanupScene();
        app->m_pMainScene = nullptr;
        app.reset();
        BuiltInSceneFixture::TearDown();
    }

    std::unique_ptr<CGlimmWyldraApp> app;
};

TEST_F(BuiltInCameraTourTest, TwentyCamerasInEightGroupsEachWithASuccessorAndNoHullLeft)
{
    const CameraControl& tour = app->m_CameraControl;
    EXPECT_EQ(tour.GetTunnelRadius(), 2.0f) << "the built-in tuning";
    EXPECT_EQ(tour.GetNextCameraRadius(), 600.0f);
    ASSERT_EQ(tour.GetCameras().size(), 20u);
    std::set<int32_t> groups;
    for (const CameraRecord& record : tour.GetCameras()) {
        groups.insert(record.group);
        EXPECT_FALSE(record.successors.GetItems().empty()) << record.camera->GetName() << " leads nowhere";
    }
    EXPECT_EQ(groups.size(), 8u);
    // The obstacle hulls can no longer be found in the scene by name, while the tour still holds
    // at least six adopted ones.
    EXPECT_TRUE(Names("Camera_obstacle\\d\\d").empty());
    EXPECT_GE(tour.GetAdoptedObstacles().size(), 6u);
    // Tested for null first, since two missing cameras would compare equal in the next check.
    ASSERT_NE(tour.GetCurrentCamera(), nullptr);
    EXPECT_EQ(scene->GetCurrentCamera(), tour.GetCurrentCamera()) << "the start camera is the view";
}

} // namespace
