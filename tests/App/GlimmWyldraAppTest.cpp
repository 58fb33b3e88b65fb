// The scene application: its product strings.
#include "App/GlimmWyldraApp.h"

#include <gtest/gtest.h>

namespace {

// An application that has only been constructed, without a device, settings or a scene, already
// reports its names, product name and version.
TEST(GlimmWyldraApp, ProductStrings)
{
    CGlimmWyldraApp app("");
    EXPECT_EQ(app.GetAppName(), "Glimm Wyldra");
    EXPECT_EQ(app.m_strScreensaverName, "Glimm Wyldra 3D Screensaver");
    EXPECT_EQ(app.m_strWallpaperName, "Glimm Wyldra 3D Animated Wallpaper");
    EXPECT_EQ(app.GetProductName(), "glimmwyldra");
    EXPECT_EQ(app.GetAppVersion(), "1.1");
}

} // namespace
