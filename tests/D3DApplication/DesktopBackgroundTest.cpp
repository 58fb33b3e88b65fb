// The user's desktop background around the wallpaper output: what Restore puts back
// and what it leaves to the user, and the picture path.
#include "WallpaperTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace WallpaperTest;

class DesktopBackgroundTest : public ::testing::Test {
protected:
    // The desktop settings are shared by all tests here, so each test starts from a forgotten
    // desktop with the user's values set anew.
    void SetUp() override
    {
        ForgetDesktop();
        SetUserBackground();
    }
    void TearDown() override { ForgetDesktop(); }

    // Saved, applied and keyed as the running output leaves the desktop.
    DesktopBackground& Keyed()
    {
        // Save has to come before Apply, which overwrites the style and the wallpaper that Restore
        // later needs.
        background.Save();
        background.m_bChangesSystemColor = true;
        background.Apply();
        // The member and the system colour get the same value. Restore takes a colour equal to the
        // key as still the program's own, and any other as the user's choice.
        background.m_KeyColor = kKey;
        SetBackgroundColor(kKey);
        return background;
    }

    DesktopBackground background;
};

TEST_F(DesktopBackgroundTest, ApplyStretchesTheProgramsPicture)
{
    background.Apply();
    // "2" is the Windows setting for a stretched wallpaper.
    EXPECT_EQ(WallpaperStyle(), "2");
    EXPECT_EQ(Wallpaper(), background.m_strPicturePath);
    EXPECT_FALSE(background.StyleDiffers());
    EXPECT_FALSE(background.WallpaperDiffers());
}

TEST_F(DesktopBackgroundTest, RestoreBeforeSaveFailsAndChangesNothing)
{
    background.Apply();
    SetBackgroundColor(kKey);
    // The colour is made ready for restoring too, so the missing Save is the one thing that can
    // hold Restore back.
    background.m_bChangesSystemColor = true;
    background.m_KeyColor = kKey;
    EXPECT_EQ(background.Restore(), E_FAIL);
    EXPECT_EQ(WallpaperStyle(), "2");
    EXPECT_EQ(Wallpaper(), background.m_strPicturePath);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kKey);
}

TEST_F(DesktopBackgroundTest, RestorePutsBackWhatTheUserLeftAloneAndKeepsWhatTheyChanged)
{
    struct Change {
        const char* what;
        const char* style;     // the user's style meanwhile, null: unchanged
        const char* wallpaper; // the user's wallpaper meanwhile, null: unchanged
        COLORREF color;        // the background colour meanwhile, the key: unchanged
        const char* restoredStyle;
        const char* restoredWallpaper;
        COLORREF restoredColor;
    };
    // Style, wallpaper and colour are judged separately. With the user's style "0" in place of the
    // applied "2", the style stays "0", while the untouched wallpaper and colour return to the
    // user's old ones.
    const Change changes[] = {
        {"nothing", nullptr, nullptr, kKey, kUserStyle, kUserWallpaper, kUserColor},
        {"the style", "0", nullptr, kKey, "0", kUserWallpaper, kUserColor},
        {"the wallpaper", nullptr, "C:\\new.jpg", kKey, kUserStyle, "C:\\new.jpg", kUserColor},
        {"the colour", nullptr, nullptr, 0x00112233, kUserStyle, kUserWallpaper, 0x00112233},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The background object is reused by all cases, so the user's values are set again before
        // Keyed saves them; otherwise a case would save what the one before it left.
        SetUserBackground();
        DesktopBackground& keyed = Keyed();
        if (change.style != nullptr)
            SetWallpaperStyle(change.style);
        if (change.wallpaper != nullptr)
            SetWallpaper(change.wallpaper);
        SetBackgroundColor(change.color);
        EXPECT_EQ(keyed.Restore(), 0);
        EXPECT_EQ(WallpaperStyle(), change.restoredStyle);
        EXPECT_EQ(Wallpaper(), change.restoredWallpaper);
        EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), change.restoredColor);

        // A second restore (the one at process exit) changes nothing.
        EXPECT_EQ(keyed.Restore(), 0);
        EXPECT_EQ(WallpaperStyle(), change.restoredStyle);
        EXPECT_EQ(Wallpaper(), change.restoredWallpaper);
        EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), change.restoredColor);
    }
}

TEST_F(DesktopBackgroundTest, WithoutTheSystemColourChangeTheColourStays)
{
    DesktopBackground& keyed = Keyed();
    // Switched off after keying, so the key colour is on the desktop and Restore must still leave
    // it there. As the colour equals the key, it does not count as lost.
    keyed.m_bChangesSystemColor = false;
    EXPECT_EQ(keyed.Restore(), 0);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kKey);
    EXPECT_TRUE(keyed.KeyColorLost() == false);
}

TEST(DesktopPicturePath, TheProgramsFolderOrTheWholeModuleName)
{
    EXPECT_EQ(DesktopPicturePath("C:\\Program Files\\Glimm\\Renderer.exe"),
              "C:\\Program Files\\Glimm\\Background.bmp");
    EXPECT_EQ(DesktopPicturePath("C:\\Renderer.exe"), "C:\\Background.bmp");
    // The path is cut after the last backslash. Without one nothing is cut, and the picture's name
    // is joined directly to the whole module name.
    EXPECT_EQ(DesktopPicturePath("Renderer.exe"), "Renderer.exeBackground.bmp");
    EXPECT_EQ(DesktopPicturePath(""), "Background.bmp");
}

TEST(DesktopPicturePath, TheRunningProgramsPictureSitsInItsFolder)
{
    const DesktopBackground background;
    const std::string& path = background.m_strPicturePath;
    // Strictly longer than the file name, so a folder must stand in front of it. It also keeps the
    // subtraction below from wrapping around.
    ASSERT_GT(path.size(), std::string("\\Background.bmp").size());
    // 15 is the length of the expected ending: the backslash, 10 letters and the 4 characters of
    // the extension.
    EXPECT_EQ(path.substr(path.size() - 15), "\\Background.bmp");
}

} // namespace
