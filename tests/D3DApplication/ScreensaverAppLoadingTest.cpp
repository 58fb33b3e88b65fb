// The loading screen: its pace, the last screen into the splash target, its layout,
// the hot-key list and help, and a close asked for while the scene loads.
#include "ShellTestSupport.h"

#include "Engine/D3DApplication/HotKeyHandler.h"
#include "Engine/D3DApplication/LoadingScreenLayout.h"
#include "Engine/D3DApplication/MessageList.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

#include "support/TestSandbox.h"

#include <filesystem>

namespace {

using Platform::D3D9Call;
using ShellTest::ShellFixture;
using ShellTest::TestShell;

// The number of these keys enters the expected text counts below through std::size, so a key can
// be added without changing those checks.
constexpr DWORD kHotKeys[] = {'P', 'F', 'S', VK_F1, VK_F9};

void RegisterHotKeys(CScreensaverApp& shell)
{
    for (DWORD key : kHotKeys)
        shell.RegisterHotKey(key, 0, WM_KEYDOWN, "key", "help",
                             BindHotKeyAction<CScreensaverApp>(shell, &CScreensaverApp::OnHotKey), key);
    // A key with an empty name and no action. It is there to prove that the loading screen and the
    // help skip such entries; the expected counts leave it out.
    shell.RegisterHotKey('X', 0, WM_KEYDOWN, "", "unlisted", nullptr, 'X');
}

class ScreensaverLoadingTest : public ShellFixture {
protected:
    TestShell& StartedShell(const char* commandLine = "")
    {
        TestShell& shell = NewShell(commandLine);
        EXPECT_EQ(shell.Create(nullptr), 0);
        RegisterHotKeys(shell);
        // Switched on after Create, so the device calls of the start itself are not logged.
        Platform::GetD3D9TestHooks().EnableCallLog();
        return shell;
    }

    // Calls DrawLoadingScreen and tells whether it drew a screen; m_bPresented tells
    // whether that screen was presented.
    bool Draws(CScreensaverApp& shell, DWORD increment)
    {
        auto& hooks = Platform::GetD3D9TestHooks();
        // Each call starts with an empty log, so the counts, including those a test reads
        // afterwards, belong to this one DrawLoadingScreen.
        hooks.ClearCallLog();
        shell.DrawLoadingScreen(increment);
        m_bPresented = hooks.CountCalls(D3D9Call::Present) > 0;
        // Beginning a scene is the sign of a drawn screen. Present is kept apart because the last
        // screen can be drawn into a target without being shown.
        return hooks.CountCalls(D3D9Call::BeginScene) > 0;
    }

    bool m_bPresented = false;
    // Time stands still unless a test advances it, so the pacing checks do not depend on the speed
    // of the machine.
    Platform::TestClock::Scope m_Clock;
};

TEST_F(ScreensaverLoadingTest, RedrawsAtMostEvery50MsOnAWholePercentChangeAndTheLastOneIntoTheSplashTarget)
{
    TestShell& shell = StartedShell();
    // Having this target is what sends the 100 % screen into a texture instead of to the window.
    shell.m_pLoadingPicture = std::make_unique<CRenderToTexture>();
    ASSERT_EQ(shell.m_pLoadingPicture->Init(shell.m_pd3dDevice, false, 64, 64), 0);
    // With 400 items one item is 0.25 %, and at 10 ms each a whole percent takes 40 ms. After the
    // 50 ms pause the percentage has therefore changed, and the pause alone sets the pace.
    shell.m_nLoadingTotal = 400;
    DWORD lastDraw = 0;
    std::string lastText;
    int draws = 0;
    for (int item = 1; item < 400; ++item) {
        Platform::TestClock::Advance(10);
        if (!Draws(shell, 1))
            continue;
        const DWORD now = timeGetTime();
        // The first draw has no predecessor to measure from.
        if (draws > 0) {
            EXPECT_GE(now - lastDraw, 50u) << "at float precision of the seconds"
                                           << "item " << item;
            EXPECT_LE(now - lastDraw, 70u) << "item " << item;
        }
        EXPECT_NE(shell.m_Text.GetTexts().at(0).text, lastText) << "item " << item;
        lastText = shell.m_Text.GetTexts().at(0).text;
        lastDraw = now;
        ++draws;
    }
    // The loop covers 3990 ms. One draw about every 60 ms gives some 66 draws, so 60 leaves a
    // little room while still catching a screen that lags.
    EXPECT_GE(draws, 60);

    // Only 1 ms passes before item 400, far less than the 50 ms pause, so this draw shows that
    // reaching 100 % overrides the pace.
    Platform::TestClock::Advance(1);
    EXPECT_TRUE(Draws(shell, 1)) << "100 % at once";
    EXPECT_EQ(shell.m_Text.GetTexts().at(0).text, "Loading... 100%");
    EXPECT_FALSE(m_bPresented) << "drawn into the splash target";
    // An increment far above the total is the final call of a load. The percentage is held at 100,
    // which is already on the screen.
    EXPECT_FALSE(Draws(shell, 100000)) << "the final call finds 100 % drawn";
}

TEST_F(ScreensaverLoadingTest, WithoutATotalNothingIsDrawnAndTheFinalCallDrawsNothingEither)
{
    TestShell& shell = StartedShell();
    // No total was set, so there is no percentage to show and even the large final increment has
    // nothing to complete.
    EXPECT_FALSE(Draws(shell, 1));
    EXPECT_FALSE(Draws(shell, 100000));
}

TEST_F(ScreensaverLoadingTest, AfterAFirstScreenTheFinalCallDrawsTheFullOnePresentedWithoutASplashTarget)
{
    TestShell& shell = StartedShell();
    shell.m_nLoadingTotal = 10;
    EXPECT_TRUE(Draws(shell, 1));
    EXPECT_TRUE(m_bPresented);
    // The clock has not moved since the first screen. The step from 10 % straight to 100 % is
    // drawn all the same.
    EXPECT_TRUE(Draws(shell, 100000));
    EXPECT_EQ(shell.m_Text.GetTexts().at(0).text, "Loading... 100%");
    // This shell has no m_pLoadingPicture, so the full screen goes to the window like the others.
    EXPECT_TRUE(m_bPresented);
    EXPECT_FALSE(Draws(shell, 1));
}

TEST_F(ScreensaverLoadingTest, TheTextIsCentredInAn800x600WindowAboveTheHotKeysOutsideWallpaperMode)
{
    TestShell& shell = StartedShell();
    // The text is laid out for the window's size, so the window is resized before the first draw.
    MoveWindow(shell.m_hWnd, 0, 0, 800, 600, FALSE);
    shell.m_nLoadingTotal = 10;
    ASSERT_TRUE(Draws(shell, 5));
    const auto& texts = shell.m_Text.GetTexts();
    // One progress line plus a key name and a help text for each of the five listed keys makes 11
    // texts.
    ASSERT_EQ(texts.size(), 1u + 2u * std::size(kHotKeys)) << "the unnamed key is not listed";
    EXPECT_EQ(texts[0].text, "Loading... 50%");
    EXPECT_FLOAT_EQ(texts[0].x, 400.5f) << "centred on 400 (no font: no width to move by)";
    EXPECT_FLOAT_EQ(texts[0].y, 470.5f);
    EXPECT_EQ(texts[2].text, "help");
    // The column gap is 20 units times the scale, cut to whole pixels: a scale of 1.33 gives 26.6
    // and so 26.
    EXPECT_FLOAT_EQ(texts[2].x - texts[1].x,
                    static_cast<float>(static_cast<int>(20.0f * shell.m_fWidthScale)));

    shell.m_bWallpaperMode = true;
    // Moves past the 50 ms pause; otherwise the step from 50 to 70 % would not be drawn and the
    // old texts would remain.
    Platform::TestClock::Advance(100);
    ASSERT_TRUE(Draws(shell, 2));
    EXPECT_EQ(shell.m_Text.GetTexts().size(), 1u) << "no hot-key list in wallpaper mode";
    shell.m_bWallpaperMode = false;
}

TEST_F(ScreensaverLoadingTest, WithoutALogoFileTheBuiltInLogoIsLoadedOnce)
{
    TestSupport::TempDir folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The temporary folder is empty, so a logo looked up in the current folder is not found and
    // the built-in one has to be used.
    std::filesystem::current_path(folder.Path());
    TestShell& shell = StartedShell();
    shell.m_nLoadingTotal = 10;
    auto& hooks = Platform::GetD3D9TestHooks();
    ASSERT_TRUE(Draws(shell, 1));
    EXPECT_EQ(hooks.CountCalls(D3D9Call::CreateTexture), 1u) << "the picture of resource 104";
    Platform::TestClock::Advance(100);
    ASSERT_TRUE(Draws(shell, 1));
    // Zero texture creations in the second draw means that the logo was kept from the first.
    EXPECT_EQ(hooks.CountCalls(D3D9Call::CreateTexture), 0u) << "loaded once";
    std::filesystem::current_path(previous);
}

TEST(LoadingScreenLayoutTest, TheLogoIsCentredAndKeptAboveTheProgressText)
{
    // Plain centring: (1920 - 1024) / 2 = 448 and (1080 - 512) / 2 = 284. The bottom edge at 796
    // stays above the limit of 810, so nothing is moved.
    const RECT logo = LayOutLoadingLogo(1024, 512, 1920, 1080, 1.7777778f, 1080.0f);
    EXPECT_EQ(logo.left, 448);
    EXPECT_EQ(logo.top, 284);
    EXPECT_EQ(logo.right, 1472);
    EXPECT_EQ(logo.bottom, 796);
    // Centred, this logo would end at 28 + 1024 = 1052. The limit is 1080 * 450 / 600 = 810, so it
    // moves up at full size and its top leaves the screen at -214.
    const RECT lifted = LayOutLoadingLogo(1024, 1024, 1920, 1080, 1.7777778f, 1080.0f);
    EXPECT_EQ(lifted.bottom, 810) << "450 of 600 units of the window height";
    EXPECT_EQ(lifted.top, 810 - 1024);
    // The 1920 pixel wide picture is halved to fit the 960 pixel width.
    const RECT portrait = LayOutLoadingLogo(1920, 100, 960, 1280, 0.75f, 1280.0f);
    EXPECT_EQ(portrait.right - portrait.left, 960) << "scaled by width on portrait screens";
}

TEST(LoadingScreenLayoutTest, TheBarRunsFrom330To470At499AndFillsWithThePercentage)
{
    // At 50 % the bar fills half of its 140 units: 330 + 70 = 400. Its thickness is 600 * 0.002 =
    // 1.2.
    const LoadingBarLayout bar = LayOutLoadingBar(1.0f, 1.0f, 600, 50);
    EXPECT_FLOAT_EQ(bar.left, 330.0f);
    EXPECT_FLOAT_EQ(bar.top, 499.0f);
    EXPECT_NEAR(bar.bottom - bar.top, 1.2f, 1e-4f) << "0.2 % of the back-buffer height";
    EXPECT_FLOAT_EQ(bar.backgroundRight, 470.0f);
    EXPECT_FLOAT_EQ(bar.foregroundRight, 400.0f);
    // Unlimited, 150 % would reach (330 + 210) * 2 = 1080; it is held at the background's right
    // edge, 470 * 2 = 940.
    EXPECT_FLOAT_EQ(LayOutLoadingBar(2.0f, 1.0f, 600, 150).foregroundRight, 940.0f) << "at most full";
}

TEST_F(ScreensaverLoadingTest, TextScaleGrowsOnSmallScreens)
{
    // Create is not called: the scale depends on the back-buffer width alone, which the loop sets
    // by hand.
    TestShell& shell = NewShell();
    const struct {
        UINT width;
        float scale;
    } cases[] = {{640, 1.5f}, {641, 1.35f}, {800, 1.35f}, {1024, 1.2f}, {1280, 1.1f}, {1281, 1.0f}};
    for (const auto& c : cases) {
        shell.m_d3dsdBackBuffer.Width = c.width;
        EXPECT_FLOAT_EQ(shell.GetTextScale(), c.scale) << c.width;
    }
}

TEST_F(ScreensaverLoadingTest, ASecondHelpKeyWithinASecondFadesTheHelpOutAtOnce)
{
    TestShell& shell = StartedShell();
    shell.m_pFrameTimer->Resume(); // as the first frame does
    CMessageList& messages = CMessageList::GetInstance();
    // The message list is shared by the whole process, so it is emptied before and after the test.
    messages.GetMessages().clear();
    CachedText text;
    // Advances the clock first and then updates the global timer, so that Draw sees the new time.
    // The result is the number of messages drawn.
    auto drawAfter = [&](DWORD milliseconds) {
        Platform::TestClock::Advance(milliseconds);
        GetGlobalTimer()->Update();
        text.Clear();
        return messages.Draw(text);
    };
    // Brings the global timer up to date before the help is added, so that its messages start from
    // the present time.
    drawAfter(0);
    shell.ShowHotKeyHelp();
    EXPECT_EQ(drawAfter(0), 2 * static_cast<int>(std::size(kHotKeys)));
    EXPECT_EQ(drawAfter(1000), 2 * static_cast<int>(std::size(kHotKeys))) << "the help stays for seconds";
    shell.ShowHotKeyHelp();
    EXPECT_GT(drawAfter(0), 0);
    // The messages are still drawn right after the second key, but already partly transparent; a
    // second later none is left.
    EXPECT_LT(messages.GetMessages().back().alpha, 255) << "the bottom line fades out at once";
    EXPECT_EQ(drawAfter(1000), 0) << "gone, where it would have stayed for five more seconds";

    shell.ShowHotKeyHelp();
    drawAfter(50);
    // The line has two messages, key and help, and each is drawn twice, which makes four texts
    // although Draw counts messages.
    EXPECT_EQ(text.GetTexts().size(), 4u) << "only the first line (shadow and text); the others 0.1 s apart";
    messages.GetMessages().clear();
}

// A shell whose start loads three items and gets a close in the middle.
class ClosingLoadShell : public TestShell {
public:
    HRESULT InitDeviceObjects() override
    {
        m_nLoadingTotal = 3;
        OnLoadingProgress(0, 3);
        // Posted, not sent: the close waits in the queue until the next progress call looks for
        // it.
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        OnLoadingProgress(1, 3);
        OnLoadingProgress(2, 3);
        // Even the final call must draw nothing once a close has been asked for.
        DrawLoadingScreen(100000);
        drawnAfterClose = Platform::GetD3D9TestHooks().CountCalls(D3D9Call::BeginScene);
        return 0;
    }
    size_t drawnAfterClose = 0;
};

TEST_F(ScreensaverLoadingTest, ACloseDuringLoadingWaitsForTheStartAndEndsThroughTheCloseSequence)
{
    // The log is on before Create here, since this shell does its loading inside it.
    Platform::GetD3D9TestHooks().EnableCallLog();
    auto created = std::make_unique<ClosingLoadShell>();
    ClosingLoadShell& shell = *created;
    // The fixture takes ownership. The reference stays valid because only the pointer moves, not
    // the shell.
    app = std::move(created);
    ASSERT_EQ(shell.Create(nullptr), 0) << "the process did not end in the middle";
    EXPECT_EQ(shell.drawnAfterClose, 1u) << "only the screen before the close";
    // PM_NOREMOVE leaves the close in the queue, where Run needs it to end.
    MSG message{};
    EXPECT_TRUE(PeekMessageA(&message, shell.m_hWnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) << "posted again";

    // The handle is kept so that the window can still be asked about after the shell has destroyed
    // it.
    HWND window = shell.m_hWnd;
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_FALSE(shell.m_bReady) << "the close sequence ran";
    EXPECT_EQ(shell.m_pd3dDevice, nullptr) << "final clean-up released the device";
    EXPECT_FALSE(IsWindow(window));
    // The window is already gone, so the fixture's clean-up must not find its handle.
    shell.m_hWnd = nullptr;
}

} // namespace
