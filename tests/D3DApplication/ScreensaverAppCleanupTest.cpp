// The shell's device reset and final clean-up: the frame-rate summary, the settings
// the hot keys changed, the log of the stages, and a whole run of a scene application.
#include "ShellTestSupport.h"

#include "Engine/D3DApplication/MessageList.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

namespace {

using D3DAppTest::LogWatch;
using Platform::D3D9Call;
using ShellTest::ShellFixture;
using ShellTest::TestShell;

// Checks how a started shell recovers a lost device and how it shuts down: the stages it logs, the
// average frame rate and the settings it writes back. Tests build a shell with StartedShell or
// NewShell, act on it through hot keys, forced device failures or a whole run, then read the log,
// the registry or the frame timer. Time comes from a test clock held by the fixture, so a test
// advances the clock and then calls Update to move the frame timer. Where a second shell is
// needed, the first one's objects are closed and TearDown and SetUp run again, so no setting
// carries over.
class ScreensaverCleanupTest : public ShellFixture {
protected:
    // Starts a shell of the given class on one monitor, device objects included. The fixture's app
    // owns it, so the returned reference is good until app is replaced or cleared. The default
    // 1024 x 768 is a 4:3 screen, on which the W key is available.
    template <typename Shell = TestShell> Shell& StartedShell(UINT width = 1024, UINT height = 768)
    {
        UseMonitors({D3DAppTest::Monitor(0, 60, width, height)});
        SetSetting("UseDesktopRes", "2: 1");
        // A shell made earlier closes its objects before app is overwritten below. With no shell
        // yet the cast gives null and the step is skipped.
        if (auto* shell = dynamic_cast<CScreensaverApp*>(app.get()))
            ShellTest::CloseShellObjects(*shell);
        auto created = std::make_unique<Shell>();
        // Taken before the move: ownership passes to app, but the object stays at the same
        // address.
        Shell& shell = *created;
        app = std::move(created);
        // Has to be set before Create, which runs the device-object start.
        shell.startDeviceObjects = true;
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_EQ(shell.Create(nullptr), 0);
        return shell;
    }

    static std::string StoredSetting(const char* name)
    {
        std::string text;
        // Any failed read gives "(none)", which lets a test tell a setting that was never written
        // from one with a value.
        if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey, name, text, true)))
            return "(none)";
        return text;
    }

    // As a member it is in force before SetUp and until after TearDown.
    Platform::TestClock::Scope m_Clock;
};

TEST_F(ScreensaverCleanupTest, ARunWithoutFramesLogsTheStagesInOrderAndNoAverage)
{
    TestShell& shell = StartedShell();
    LogWatch log;
    EXPECT_EQ(shell.DeleteDeviceObjects(), 0);
    const std::string text = log.NewText();
    EXPECT_EQ(text.find("Average FPS"), std::string::npos);
    const char* stages[] = {"Deleting resources...\n", "Delete m_pMainScene\n", "Releasing managers\n",
                            "Deleting resources completed\n"};
    size_t at = 0;
    for (const char* stage : stages) {
        // Searching from just past the last match proves the order. The ASSERT matters: npos + 1
        // would wrap to 0 and restart the search at the beginning.
        const size_t found = text.find(stage, at);
        ASSERT_NE(found, std::string::npos) << stage;
        at = found + 1;
    }
    EXPECT_EQ(shell.m_hQuitEvent, nullptr);
    EXPECT_EQ(shell.m_hPauseEvent, nullptr);
    EXPECT_EQ(shell.m_hDesktopKeyEvent, nullptr) << "never opened outside wallpaper mode";
    EXPECT_EQ(shell.m_pMainScene, nullptr);
}

TEST_F(ScreensaverCleanupTest, TheAverageCountsFramesOverTheRunTimerSinceTheFirstFrame)
{
    TestShell& shell = StartedShell();
    // The run starts with the frame timer running; start-up time is not part of the average.
    shell.m_pFrameTimer->Resume();
    // These five seconds pass before the first Render. If they counted, the average would be 4 /
    // 7, about 0.6.
    Platform::TestClock::Advance(5000);
    shell.m_pFrameTimer->Update();
    // The lowest and highest figures come from this field, while the average is worked out from
    // frames and time, so the summary can show 50.0 beside 2.0.
    shell.m_fFPS = 50.0f;
    for (int frame = 0; frame < 4; ++frame) {
        // The first Render marks the start of the measured time at 5 s. Four steps of 500 ms
        // follow, ending at 7 s, so the average is 4 frames / 2 s = 2.0.
        shell.Render();
        Platform::TestClock::Advance(500);
        shell.m_pFrameTimer->Update();
    }
    LogWatch log;
    shell.DeleteDeviceObjects();
    EXPECT_NE(log.NewText().find("Average FPS: 2.0 (lowest: 50.0, highest: 50.0)\n"), std::string::npos)
        << log.NewText();
}

TEST_F(ScreensaverCleanupTest, OnlySettingsAHotKeyChangedAreWrittenWithTheirValuesAtTheEnd)
{
    SetMakerFlag("EnableShowFPS", "1");
    SetSetting("ShowFPS", "2: 1");
    TestShell& shell = StartedShell();
    ASSERT_EQ(shell.m_nShowFPS, 1);
    shell.OnHotKey('F');
    shell.OnHotKey('F');
    shell.DeleteDeviceObjects();
    EXPECT_EQ(StoredSetting("ShowFPS"), "2: 1") << "written, with the value before the presses";
    EXPECT_EQ(StoredSetting("WidescreenMode"), "(none)") << "W never pressed";
    ShellTest::CloseShellObjects(shell);
    // The fresh fixture drops the "ShowFPS" setting made above. Its absence at the end then proves
    // that pressing W writes no other setting.
    TearDown();
    SetUp();

    TestShell& widescreen = StartedShell();
    *widescreen.m_Tuning.GetValuePtr("Tuning.EnableDraw") = 0.0f; // the editor's display blocks W
    ASSERT_TRUE(widescreen.OnHotKey('W'));
    widescreen.DeleteDeviceObjects();
    EXPECT_EQ(StoredSetting("WidescreenMode"), "2: 1");
    EXPECT_EQ(StoredSetting("ShowFPS"), "(none)");
}

// Counts the re-application of the filters and fixed states.
class FilterCountingShell : public TestShell {
public:
    void SetTextureFiltering() override
    {
        ++filterings;
        // The base still runs, so the device gets its real states and only the count is added.
        TestShell::SetTextureFiltering();
    }
    int filterings = 0;
};

TEST_F(ScreensaverCleanupTest, AFailedResetKeepsTheFrameTimerPausedAndStillRestoresTheStates)
{
    FilterCountingShell& shell = StartedShell<FilterCountingShell>();
    auto& hooks = Platform::GetD3D9TestHooks();
    shell.m_pFrameTimer->Pause();
    const double pausedAt = shell.m_pFrameTimer->GetTime();
    // Start-up may already have applied the filters, so the test compares with the count at this
    // point and not with zero.
    const int before = shell.filterings;
    hooks.FailNext(D3D9Call::Reset, D3DERR_DEVICELOST);
    // ResetDevice returns 0 although the reset failed, so a caller cannot learn of the failure
    // from the result.
    EXPECT_EQ(shell.ResetDevice(), 0);
    EXPECT_EQ(shell.filterings, before + 1) << "filters applied again";
    Platform::TestClock::Advance(1000);
    shell.m_pFrameTimer->Update();
    EXPECT_DOUBLE_EQ(shell.m_pFrameTimer->GetTime(), pausedAt) << "still paused";

    // FailNext covered one call only, so this reset succeeds and the timer may run again.
    shell.ResetDevice();
    EXPECT_EQ(shell.filterings, before + 2);
    Platform::TestClock::Advance(1000);
    shell.m_pFrameTimer->Update();
    EXPECT_GT(shell.m_pFrameTimer->GetTime(), pausedAt) << "resumed after the reset";
}

TEST_F(ScreensaverCleanupTest, AMultiHeadDeviceRecoversFromALostDeviceInBothForms)
{
    // Two monitors on one card whose group drives both; multi-head is on by default.
    // Refusing the adapter-group device leaves one device with an additional chain.
    for (const bool groupRefused : {false, true}) {
        SCOPED_TRACE(groupRefused ? "additional swap chain" : "adapter group");
        UseMonitors({D3DAppTest::Monitor(0), D3DAppTest::Monitor(1280, 60, 1024, 768)});
        for (UINT i = 0; i < 2; ++i) {
            D3DCAPS9& caps = Config().adapters[i].caps;
            caps.AdapterOrdinalInGroup = i;
            caps.NumberOfAdaptersInGroup = 2;
        }
        SetSetting("UseDesktopRes", "2: 1");
        auto& hooks = Platform::GetD3D9TestHooks();
        // The one queued failure hits the first CreateDevice, so it has to be set before Create.
        // The shell then falls back to another way of making the device, which succeeds.
        if (groupRefused)
            hooks.FailNext(D3D9Call::CreateDevice, D3DERR_NOTAVAILABLE);
        TestShell& shell = NewShell();
        ASSERT_EQ(shell.Create(nullptr), 0);
        ASSERT_TRUE(shell.m_bMultiHead);
        const WORD chains = groupRefused ? 1 : 0;
        ASSERT_EQ(shell.m_wNumAdditionalSwapChains, chains);

        Platform::SimulateDeviceLoss(shell.m_pd3dDevice, 1);
        EXPECT_EQ(shell.RenderFrame(), 0) << "lost";
        const double pausedAt = shell.m_pFrameTimer->GetTime();
        if (groupRefused) {
            // Direct3D 9 cannot reset a device while an additional swap chain is held, so the
            // shell has to give it up for the attempt. The count below shows that it is made again
            // even when the reset fails.
            hooks.FailNext(D3D9Call::Reset, D3DERR_DEVICELOST);
            EXPECT_EQ(shell.RenderFrame(), 0) << "a failed reset";
            EXPECT_EQ(shell.m_wNumAdditionalSwapChains, chains) << "made again after a failed reset too";
        }
        EXPECT_EQ(shell.RenderFrame(), 0) << "reset";
        // RenderFrame returns 0 for a lost device, a failed reset and a good one alike; only the
        // cooperative level tells that the device is back.
        ASSERT_EQ(shell.m_pd3dDevice->TestCooperativeLevel(), D3D_OK) << "the reset took";
        Platform::TestClock::Advance(1000);
        shell.m_pFrameTimer->Update();
        EXPECT_GT(shell.m_pFrameTimer->GetTime(), pausedAt) << "the frame timer runs again";

        ASSERT_EQ(shell.m_wNumAdditionalSwapChains, chains);
        if (groupRefused)
            EXPECT_EQ(shell.m_pAdditionalSwapChains[0]->Present(nullptr, nullptr, nullptr, nullptr, 0),
                      D3D_OK);
        IDirect3DSurface9* depth = nullptr;
        ASSERT_EQ(shell.m_pd3dDevice->GetDepthStencilSurface(&depth), D3D_OK) << "the heads' depth surface";
        // GetDepthStencilSurface adds a reference, and one left open would make a later device
        // reset fail.
        depth->Release();
        EXPECT_EQ(shell.RenderFrame(), 0);
        EXPECT_EQ(shell.PresentFrame(), 0);
        ShellTest::CloseShellObjects(shell);
        TearDown();
        SetUp();
    }
}

// A scene application that closes its window after three frames.
class ThreeFrameShell : public TestShell {
public:
    void RenderScene() override
    {
        // Equality posts the message once. Frames may still be drawn before it is handled, which
        // is why the test expects at least three.
        if (++frames == 3)
            PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }
    HRESULT InitScene() override
    {
        m_nLoadingTotal = 2;
        // The two steps draw loading screens during Create, before any frame of the run.
        OnLoadingProgress(0, 2);
        OnLoadingProgress(1, 2);
        return 0;
    }
    void CleanupScene() override { cleanedUp = true; }
    int frames = 0;
    bool cleanedUp = false;
};

TEST_F(ScreensaverCleanupTest, AWholeRunStartsLoadsRendersAndClosesOnWmClose)
{
    auto& hooks = Platform::GetD3D9TestHooks();
    hooks.EnableCallLog();
    ThreeFrameShell& shell = StartedShell<ThreeFrameShell>(1280, 720);
    // Run has not been called yet, so every BeginScene counted here belongs to start-up.
    EXPECT_GT(hooks.CountCalls(D3D9Call::BeginScene), 0u) << "the loading screen";
    EXPECT_NE(shell.m_pLoadingPicture, nullptr) << "the last loading screen waits to fade";
    hooks.DisableCallLog();
    // Only the window's close ends this run, whatever power policy the machine has.
    shell.m_nMonitorOffTimeout = 0;
    shell.m_nSleepTimeout = 0;
    // Kept apart from the shell, because the test asks about this window after Run has destroyed
    // it.
    HWND window = shell.m_hWnd;
    LogWatch log;
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_GE(shell.frames, 3) << log.NewText();
    EXPECT_TRUE(shell.cleanedUp);
    EXPECT_NE(log.NewText().find("Deleting resources completed\n"), std::string::npos);
    EXPECT_EQ(shell.m_pd3dDevice, nullptr);
    EXPECT_FALSE(IsWindow(window));
    // Leaves later clean-up no handle to a window that no longer exists.
    shell.m_hWnd = nullptr;
}

} // namespace
