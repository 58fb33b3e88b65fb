// The shell's constructor: the mode from the command line, the maker's flags for
// the frame-rate display and VSync, and the product texts.
#include "ShellTestSupport.h"

#include "Platform/Files/Resources.h"

#include <optional>

namespace {

using ShellTest::ShellFixture;

class ScreensaverAppTest : public ShellFixture {};

TEST_F(ScreensaverAppTest, WallpaperModeIsALowerCaseSwitchFoundAnywhere)
{
    // The switch is searched for as plain text: "/W" fails on its case, while "x/wy" counts
    // although it is no separate argument.
    const struct {
        const char* commandLine;
        bool wallpaper;
    } cases[] = {{"", false}, {"/W", false}, {"/a", false}, {"renderer.exe /w", true}, {"x/wy", true}};
    for (const auto& c : cases) {
        auto& shell = NewShell(c.commandLine);
        EXPECT_EQ(shell.m_bWallpaperMode, c.wallpaper) << c.commandLine;
        // The wallpaper is held to 25 frames per second; outside it the limit of 100000 is too
        // high to matter.
        EXPECT_EQ(shell.m_fFrameRateLimit, c.wallpaper ? 25.0f : 100000.0f) << c.commandLine;
    }
}

TEST_F(ScreensaverAppTest, TheFrameRateDisplayNeedsTheFlagExactlyOneOutsideWallpaperMode)
{
    EXPECT_TRUE(NewShell().m_bShowFPSDisabled) << "no flag";
    // The flag is read in the constructor, so it has to be set before the shell is made; each
    // check therefore builds a new one.
    SetMakerFlag("EnableShowFPS", "1");
    EXPECT_FALSE(NewShell().m_bShowFPSDisabled);
    EXPECT_TRUE(NewShell("/w").m_bShowFPSDisabled) << "never in wallpaper mode";
    // The text is compared as a whole, so one blank after the 1 turns the display off again.
    SetMakerFlag("EnableShowFPS", "1 ");
    EXPECT_TRUE(NewShell().m_bShowFPSDisabled);
}

TEST_F(ScreensaverAppTest, VSyncIsOnUnlessTheFlagIsPresentAndNotExactlyOne)
{
    // The opposite of the frame-rate flag: without an entry VSync stays on, while the frame-rate
    // display stays off.
    EXPECT_TRUE(NewShell().m_bVSync) << "no flag keeps the default";
    const struct {
        const char* text;
        bool vsync;
    } cases[] = {{"0", false}, {"1 ", false}, {"yes", false}, {"1", true}};
    for (const auto& c : cases) {
        SetMakerFlag("EnableVSync", c.text);
        EXPECT_EQ(NewShell().m_bVSync, c.vsync) << '"' << c.text << '"';
        // The wallpaper mode follows the flag like the normal mode and has no rule of its own
        // here.
        EXPECT_EQ(NewShell("/w").m_bVSync, c.vsync) << "wallpaper, \"" << c.text << '"';
    }
}

TEST_F(ScreensaverAppTest, ProductTextsComeFromTheShellAndTheProgramFile)
{
    auto& shell = NewShell();
    EXPECT_EQ(shell.GetAppName(), "Simple");
    EXPECT_EQ(shell.m_strScreensaverName, "Simple 3D Screensaver");
    EXPECT_EQ(shell.GetProductName(), "simple");
    EXPECT_EQ(shell.GetAppVersion(), "1.1") << "the program file's version resource";
    EXPECT_EQ(shell.m_dwCreationWidth, 1280u);
    EXPECT_EQ(shell.m_dwCreationHeight, 720u);

    // A null module means the running program, so the expected hash comes from this test's own
    // resources.
    HRSRC resource = FindResourceA(nullptr, "BUILDHASH", RT_RCDATA);
    ASSERT_NE(resource, nullptr);
    // Resource data need not end in a zero, so the length has to come from SizeofResource.
    const std::string expected(static_cast<const char*>(LockResource(LoadResource(nullptr, resource))),
                               SizeofResource(nullptr, resource));
    EXPECT_FALSE(expected.empty());
    // The hash ends at the first zero byte. Without one, find gives npos and substr takes the
    // whole text.
    EXPECT_EQ(shell.GetBuildHash(), expected.substr(0, expected.find('\0')));
}

} // namespace
