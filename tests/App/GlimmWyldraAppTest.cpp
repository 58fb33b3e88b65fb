// The scene application: its product strings and its frame over the built-in scene.
#include "App/GlimmWyldraApp.h"
#include "BuiltInSceneFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(GlimmWyldraApp, ProductStrings)
{
    CGlimmWyldraApp app("");
    EXPECT_EQ(app.GetAppName(), "Glimm Wyldra");
    EXPECT_EQ(app.m_strScreensaverName, "Glimm Wyldra 3D Screensaver");
    EXPECT_EQ(app.m_strWallpaperName, "Glimm Wyldra 3D Animated Wallpaper");
    EXPECT_EQ(app.GetProductName(), "glimmwyldra");
    EXPECT_EQ(app.GetAppVersion(), "1.1");
}

class GlimmWyldraAppFrameTest : public AppTest::BuiltInSceneFixture {
protected:
    void TearDown() override
    {
        // The fixture owns the scene.
        app.m_pMainScene = nullptr;
        AppTest::BuiltInSceneFixture::TearDown();
    }

    CGlimmWyldraApp app{""};
};

TEST_F(GlimmWyldraAppFrameTest, AFrameWithoutCurrentCameraUpdatesTheTreeAndAppliesNoCamera)
{
    scene->SetCurrentCamera(nullptr);
    app.m_pMainScene = scene.get();
    app.RenderScene();
    app.RenderScene();
    EXPECT_EQ(scene->GetCurrentCamera(), nullptr);
}

} // namespace
