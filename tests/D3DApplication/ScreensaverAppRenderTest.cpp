// The shell's frame: the letterbox clears, the viewport the overlays see, the
// frame-rate text, the once-read editor switch, frame statistics, the one-time
// memory report, and a steady frame that allocates nothing.
#include "ShellTestSupport.h"

#include "AllocationCounter.h"
#include "Engine/D3DApplication/MessageList.h"
#include "Engine/Graphics/DXUtil.h"
#include "Platform/Win32/TestClock.h"

#include <cmath>
#include <string>

namespace {

using D3DAppTest::LogWatch;
using Platform::D3D9Call;
using ShellTest::ShellFixture;
using ShellTest::TestShell;

class ScreensaverRenderTest : public ShellFixture {
protected:
    TestShell& StartedShell(UINT width, UINT height)
    {
        // The monitor and the setting must be in place before the shell starts, because the start
        // picks the screen size from them.
        UseMonitors({D3DAppTest::Monitor(0, 60, width, height)});
        SetSetting("UseDesktopRes", "2: 1");
        TestShell& shell = NewShell();
        // Must be set before Create, which is where the device objects are started.
        shell.startDeviceObjects = true;
        EXPECT_EQ(shell.Create(nullptr), 0);
        return shell;
    }

    // The colours of the clears of one Render, in order.
    static std::vector<D3DCOLOR> ClearColours(CScreensaverApp& shell)
    {
        auto& hooks = Platform::GetD3D9TestHooks();
        // Logging is on for this one Render only, so neither the start nor later frames add clears
        // to the result.
        hooks.EnableCallLog();
        hooks.ClearCallLog();
        shell.Render();
        std::vector<D3DCOLOR> colours;
        for (const Platform::D3D9CallRecord& record : hooks.CallLog())
            if (record.call == D3D9Call::Clear)
                colours.push_back(static_cast<D3DCOLOR>(record.args[3]));
        hooks.DisableCallLog();
        return colours;
    }

    static bool SameViewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b)
    {
        // Only the area is compared; the depth range is left out.
        return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
    }

    // Frames get their time from this clock, so the tests decide how much time passes between two
    // of them.
    Platform::TestClock::Scope m_Clock;
};

TEST_F(ScreensaverRenderTest, UnderEmulationAColourClearsTheBarsBlackAndTheSceneGetsTheFullViewportBack)
{
    // Widescreen emulation is decided during the start, so these settings come before
    // StartedShell. The 1280 x 1024 screen is 5:4, narrower than a wide picture, and leaves room
    // for bars.
    SetSetting("WidescreenMode", "2: 1");
    SetSetting("MonitorAspectRatio", "2: 0");
    TestShell& shell = StartedShell(1280, 1024);
    ASSERT_TRUE(shell.m_bWidescreenEmulation);
    shell.m_ClearColor = 0;
    // Bars and picture share the colour 0 here, so a single clear covers both.
    EXPECT_EQ(ClearColours(shell), std::vector<D3DCOLOR>{0}) << "colour 0: one clear";
    shell.m_ClearColor = 0xFF336699;
    // Order matters: the whole screen is cleared black first and the picture area with the colour
    // second. The other way round black would cover the colour.
    EXPECT_EQ(ClearColours(shell), (std::vector<D3DCOLOR>{0, 0xFF336699}));
    D3DVIEWPORT9 after{};
    shell.m_pd3dDevice->GetViewport(&after);
    // The scene is drawn in a smaller viewport under emulation. Were it not put back, overlay
    // texts would be confined to the picture area.
    EXPECT_TRUE(SameViewport(after, shell.m_FullViewport)) << "the overlays cover the whole screen";
    EXPECT_TRUE(shell.m_bSceneShown);
}

TEST_F(ScreensaverRenderTest, AnUltraWideScreenDrawsTheOverlaysInThe32To9Part)
{
    TestShell& shell = StartedShell(5760, 1080);
    ASSERT_TRUE(shell.m_bUltraWide);
    ASSERT_FALSE(shell.m_bWidescreenEmulation);
    shell.Render();
    D3DVIEWPORT9 after{};
    shell.m_pd3dDevice->GetViewport(&after);
    EXPECT_TRUE(SameViewport(after, shell.m_EmulationViewport));
    // 32:9 of a height of 1080 is 1080 * 32 / 9 = 3840, out of the 5760 pixels of this screen.
    EXPECT_EQ(after.Width, 3840u);
}

TEST_F(ScreensaverRenderTest, TheFrameRateTextHasAShadowAndTheLogoColour)
{
    TestShell& shell = StartedShell(1280, 720);
    shell.m_nShowFPS = 1;
    shell.m_fFPS = 60.0f;
    // Called without Render, so the texts stay in the list to be looked at and the rate set above
    // is the one shown.
    shell.AddOverlayTexts();
    const auto& texts = shell.m_Text.GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    const float sx = shell.m_fWidthScale;
    const float sy = shell.m_fHeightScale;
    EXPECT_EQ(texts[0].text, "FPS: 60.0");
    // Positions are cut to a whole pixel and then moved to its centre. With a scale of 1.6 the
    // shadow lies at 12.8, so 12.5, and the text at 11.2, so 11.5.
    EXPECT_FLOAT_EQ(texts[0].x, std::floor(8.0f * sx) + 0.5f);
    EXPECT_FLOAT_EQ(texts[0].y, std::floor(8.0f * sy) + 0.5f);
    // The shadow comes first in the list and the text second, so that the text is drawn over it.
    EXPECT_EQ(static_cast<D3DCOLOR>(texts[0].color), 0xFF000000u);
    EXPECT_EQ(texts[1].text, "FPS: 60.0");
    EXPECT_FLOAT_EQ(texts[1].x, std::floor(7.0f * sx) + 0.5f);
    EXPECT_FLOAT_EQ(texts[1].y, std::floor(7.0f * sy) + 0.5f);
    EXPECT_FLOAT_EQ(texts[1].color.r, 70.0f / 255.0f);
    EXPECT_FLOAT_EQ(texts[1].color.g, 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(texts[1].color.b, 170.0f / 255.0f);
    EXPECT_FLOAT_EQ(texts[1].scale, shell.m_fDefaultTextScale);
    // The texts were never drawn, so they are removed by hand.
    shell.m_Text.Clear();
}

TEST_F(ScreensaverRenderTest, TheEditorShowsOnlyWhenEnabledAtTheFirstFrame)
{
    TestShell& late = StartedShell(1280, 720);
    // The first frame fixes whether the editor is shown, and the switch is still off at this
    // point.
    late.Render();
    *late.m_Tuning.GetValuePtr("EnableControl") = 1.0f;
    late.AddOverlayTexts();
    EXPECT_TRUE(late.m_Text.GetTexts().empty()) << "enabled after the first frame";
    ShellTest::CloseShellObjects(late);
    // The switch is read once, so the opposite case needs a new shell. Running the fixture's own
    // steps again gives it the same clean start as a separate test.
    TearDown();
    SetUp();

    TestShell& early = StartedShell(1280, 720);
    *early.m_Tuning.GetValuePtr("EnableControl") = 1.0f;
    // No frame has been rendered yet, so this call is the first to read the switch and finds it
    // on.
    early.AddOverlayTexts();
    EXPECT_FALSE(early.m_Text.GetTexts().empty()) << "the editor's lines";
    early.m_Text.Clear();
}

TEST_F(ScreensaverRenderTest, AFrameLikeTheLastAllocatesNothing)
{
    TestShell& shell = StartedShell(1280, 720);
    *shell.m_Tuning.GetValuePtr("EnableControl") = 1.0f;
    *shell.m_Tuning.GetValuePtr("Tuning.EnableDraw") = 1.0f;
    shell.m_nShowFPS = 1;
    shell.m_fFPS = 60.0f;
    // Longer than a string keeps without the heap.
    for (int i = 0; i < 3; ++i)
        CMessageList::GetInstance().Add("A message long enough to need the heap " + std::to_string(i), 100.0f,
                                        100.0f + 20.0f * static_cast<float>(i),
                                        D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, -1.0f, 1000.0f);
    // Parameters with long names and numbers, one selected with its step and range shown.
    for (const char* line : {"Water.SurfaceReflectionStrength 0.5 0.1 <0, 1>", "Water.WaveCount 3 1 (int)",
                             "Water.Points[] 1; 2; 3 0.5", "Water.Visible 1 (bool)"})
        ASSERT_TRUE(shell.m_Tuning.GetLoader().ParseLine(line, TuningControl::LOAD_MARK_UNUSED)) << line;
    *shell.m_Tuning.GetValuePtr("Tuning.ShowedParametersDispl") = 7.0f;
    *shell.m_Tuning.GetValuePtr("Tuning.EnableBackground") = 1.0f; // a rectangle behind each line
    shell.m_Tuning.GetRoot().SetExpanded(true);
    // Parameters inside a closed group are not listed, so the tree is opened to make the frame as
    // full as possible.
    shell.m_Tuning.ExpandAll(true);
    shell.m_Tuning.SelectByPath(shell.m_Tuning.GetResolver().Split("Water.SurfaceReflectionStrength"), 0);
    shell.AddOverlayTexts();
    const size_t texts = shell.m_Text.GetTexts().size();
    // Guards the test's own setup: a nearly empty overlay would pass the allocation check without
    // proving much.
    ASSERT_GT(texts, 40u) << "the editor's lines, the frame rate and the messages";
    // The list was filled only to count it; Render adds the same texts again itself.
    shell.m_Text.Clear();
    // The first frame may allocate, as its buffers grow to the size they need. The frames after it
    // must reuse them.
    shell.Render();
    // The counter sees this program's allocations.
    const uint64_t probe = BenchSupport::AllocationCount();
    // 64 characters are too many for a string's own storage, so this surely allocates. Without
    // this check a counter that is not connected would report 0 and the test would pass for
    // nothing.
    auto probeObject = std::make_unique<std::string>(64, 'x');
    ASSERT_GT(BenchSupport::AllocationCount(), probe);
    for (int frame = 2; frame <= 4; ++frame) {
        // Time moves on by 20 ms, so the frames are not measured with a clock that stands still.
        Platform::TestClock::Advance(20);
        const uint64_t before = BenchSupport::AllocationCount();
        shell.Render();
        EXPECT_EQ(BenchSupport::AllocationCount() - before, 0u) << "frame " << frame;
    }
    shell.AddOverlayTexts();
    // Shows that the measured frames had the full overlay to draw and did not save allocations by
    // dropping texts.
    EXPECT_EQ(shell.m_Text.GetTexts().size(), texts) << "the same texts";
    shell.m_Text.Clear();
}

TEST_F(ScreensaverRenderTest, FrameRatesOfOneOrBelowNeverMoveTheExtremes)
{
    TestShell& shell = StartedShell(1280, 720);
    struct Step {
        float rate, lowest, highest;
    };
    // The steps build on each other in one shell. 30 sets both extremes, the following 1 is
    // ignored although it is below 30, 60 raises only the highest and 20 lowers only the lowest.
    const Step steps[] = {{0.5f, 0.0f, 0.0f},   {1.0f, 0.0f, 0.0f},    {30.0f, 30.0f, 30.0f},
                          {1.0f, 30.0f, 30.0f}, {60.0f, 30.0f, 60.0f}, {20.0f, 20.0f, 60.0f}};
    int frames = 0;
    for (const Step& step : steps) {
        // The rate is planted before each Render, which takes it into the statistics. Frames with
        // an ignored rate still count as frames.
        shell.m_fFPS = step.rate;
        shell.Render();
        EXPECT_EQ(shell.m_nFrameCount, ++frames);
        EXPECT_FLOAT_EQ(shell.m_fLowestFPS, step.lowest) << step.rate;
        EXPECT_FLOAT_EQ(shell.m_fHighestFPS, step.highest) << step.rate;
    }
}

TEST_F(ScreensaverRenderTest, TheMemoryReportIsWrittenOnceEvenWhenTheFirstSceneFails)
{
    TestShell& shell = StartedShell(1280, 720);
    LogWatch log;
    // Only the next BeginScene fails, so the later frames run normally.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::BeginScene, D3DERR_INVALIDCALL);
    // A scene that cannot begin is skipped without an error result, so the main loop would carry
    // on.
    EXPECT_EQ(shell.Render(), 0);
    EXPECT_EQ(shell.m_nFrameCount, 0) << "no scene, no frame";
    shell.Render();
    shell.Render();
    const std::string text = log.NewText();
    const char* lines[] = {"Total video memory used: ", " vertex buffers: ", " index buffers: ",
                           " created textures: ", " loaded textures: "};
    size_t at = 0;
    for (const char* line : lines) {
        // The search goes on from the previous line's place, so this also checks the order of the
        // lines. The second search, one character further, finds a repeat.
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        EXPECT_EQ(text.find(line, found + 1), std::string::npos) << "once: " << line;
        at = found;
    }
    // Three calls to Render, of which the first had no scene.
    EXPECT_EQ(shell.m_nFrameCount, 2);
}

} // namespace
