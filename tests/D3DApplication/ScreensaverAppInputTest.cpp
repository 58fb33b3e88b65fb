// The shell's input: which keys, buttons and mouse moves end the screensaver, the
// hot keys, the window messages it swallows and the settings reload.
#include "ShellTestSupport.h"

#include "Engine/D3DApplication/HotKeyHandler.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/ControlledCamera.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

#include "support/TestSandbox.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using ShellTest::ShellFixture;
using ShellTest::TestShell;

// RunningShell registers these keys with their own code as the id handed to OnHotKey. Keys left
// out, such as 'A' and 'Q', reach the shell as ordinary keys, and VK_F2 is left out too, so its
// test calls OnCameraKey directly.
constexpr DWORD kHotKeys[] = {'P', 'W', 'F', 'S', VK_F1, VK_F9};

// Packs the position as a mouse message carries it, y in the high 16 bits and x in the low 16:
// (10, 20) becomes 0x0014000A. The mask keeps the sign bits of a negative x from overwriting y.
LPARAM MousePosition(int x, int y)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF));
}

// A frame timer that records what the screenshot key asks of it.
class RecordingTimer : public CTimer {
public:
    double GetTime() override { return 0.0; }
    void Pause() override { calls += "pause "; }
    void Resume() override { calls += "resume "; }
    // Each call appends its word and a blank, so one string comparison checks the number of calls
    // and their order at once.
    std::string calls;
};

class ScreensaverInputTest : public ShellFixture {
protected:
    // A started shell with the hot keys registered and the scene shown.
    TestShell& RunningShell(const char* commandLine = "")
    {
        TestShell& shell = NewShell(commandLine);
        EXPECT_EQ(shell.Create(nullptr), 0);
        for (DWORD key : kHotKeys)
            shell.RegisterHotKey(key, 0, WM_KEYDOWN, "key", "help",
                                 BindHotKeyAction<CScreensaverApp>(shell, &CScreensaverApp::OnHotKey), key);
        // The flags are set by hand because no frame is rendered here. With m_bSceneShown still
        // FALSE the shell would ignore keys and buttons.
        shell.m_bSceneShown = TRUE;
        shell.m_bActive = TRUE;
        // Drains a close left over from the start, so that the first check in a test sees only
        // what its own input caused.
        TakeClose(shell);
        return shell;
    }

    // Whether a WM_CLOSE waits for the shell's window (taken out of the queue).
    static bool TakeClose(CScreensaverApp& shell)
    {
        MSG message{};
        bool found = false;
        // The filter takes only WM_CLOSE and leaves other messages queued. Looping until none is
        // left makes several closes count as one and lets the next call start from an empty state.
        while (PeekMessageA(&message, shell.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE))
            found = true;
        return found;
    }

    static LRESULT Send(CScreensaverApp& shell, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // Calls the window procedure directly instead of posting, so the shell has reacted by the
        // time this returns. Just the WM_CLOSE it may post goes through the queue, where TakeClose
        // looks for it.
        return shell.MsgProc(shell.m_hWnd, message, wParam, lParam);
    }

    // Sends the key and tells whether it ended the screensaver.
    static bool KeyEnds(CScreensaverApp& shell, WPARAM key)
    {
        Send(shell, WM_KEYDOWN, key);
        return TakeClose(shell);
    }
};

TEST_F(ScreensaverInputTest, KeysDuringLoadingDoNothingAndEndTheScreensaverOnceTheSceneIsShown)
{
    TestShell& shell = RunningShell();
    // Puts the shell back into the loading state that RunningShell has skipped.
    shell.m_bSceneShown = FALSE;
    EXPECT_FALSE(KeyEnds(shell, 'A'));
    Send(shell, WM_LBUTTONDOWN);
    EXPECT_FALSE(TakeClose(shell));
    // An ignored key must leave the shell running as well: no close posted and no change to
    // m_bActive.
    EXPECT_TRUE(shell.m_bActive);

    shell.m_bSceneShown = TRUE;
    // Tried before 'A', because an ending key clears m_bActive and the shell would no longer be in
    // its running state.
    EXPECT_FALSE(KeyEnds(shell, VK_SNAPSHOT)) << "Print Screen never ends";
    EXPECT_TRUE(KeyEnds(shell, 'A'));
    EXPECT_FALSE(shell.m_bActive);
}

TEST_F(ScreensaverInputTest, TheScreenshotKeyWritesAJpegWithTheTimerPausedAndCtrlSkipsTheHotKeys)
{
    TestSupport::TempDir pictures;
    const char* oldPictures = std::getenv("XDG_PICTURES_DIR");
    // The value is copied before setenv, since the pointer from getenv may stop being valid once
    // the environment changes. An empty optional records that the variable was not set at all.
    const std::optional<std::string> previous =
        oldPictures ? std::optional<std::string>(oldPictures) : std::nullopt;
    setenv("XDG_PICTURES_DIR", pictures.Path().c_str(), 1);
    TestShell& shell = RunningShell();
    RecordingTimer timer;
    // The shell gets a plain pointer to a local object. It is set back to null further down,
    // because the fixture's shell outlives this function.
    shell.m_pFrameTimer = &timer;

    EXPECT_FALSE(KeyEnds(shell, 'P'));
    // One pause, then one resume: a picture must not leave the timer stopped or resume it twice.
    EXPECT_EQ(timer.calls, "pause resume ");
    EXPECT_TRUE(std::filesystem::exists(pictures.Path() / "Simple Screenshot 01.jpg"));

    {
        // The right Ctrl key counts as held until the closing brace, so only this one key press
        // sees it.
        Platform::Keyboard::Scope control{VK_RCONTROL};
        EXPECT_TRUE(KeyEnds(shell, 'P')) << "Ctrl+P is an ordinary key";
    }
    // Number 01 is taken, so a second picture would have got the next number. Its absence and the
    // unchanged timer calls show that Ctrl+P did not reach the hot key.
    EXPECT_FALSE(std::filesystem::exists(pictures.Path() / "Simple Screenshot 02.jpg"));
    EXPECT_EQ(timer.calls, "pause resume ");
    shell.m_pFrameTimer = nullptr;
    // The environment belongs to the whole process, so a variable that was unset before is removed
    // again rather than left empty.
    if (previous)
        setenv("XDG_PICTURES_DIR", previous->c_str(), 1);
    else
        unsetenv("XDG_PICTURES_DIR");
}

TEST_F(ScreensaverInputTest, SMarksTheSettingsStartAndEndsWhileFTogglesTheFrameRate)
{
    TestShell& shell = RunningShell();
    shell.m_bShowFPSDisabled = false;
    EXPECT_FALSE(KeyEnds(shell, 'F'));
    // Two presses take the value from 0 to 1 and back to 0, yet m_bShowFPSChanged stays set: it
    // tells that the key was used, not that the value differs.
    EXPECT_EQ(shell.m_nShowFPS, 1);
    EXPECT_FALSE(KeyEnds(shell, 'F'));
    EXPECT_EQ(shell.m_nShowFPS, 0);
    EXPECT_TRUE(shell.m_bShowFPSChanged);
    shell.m_bShowFPSDisabled = true;
    // With the hot key disabled, 'F' falls through to the rule for ordinary keys.
    EXPECT_TRUE(KeyEnds(shell, 'F')) << "a disabled frame-rate key ends";

    EXPECT_TRUE(KeyEnds(shell, 'S'));
    // The key only sets marks and asks for the close; OpenSettingsProgram is a separate step.
    EXPECT_TRUE(shell.m_bResetBeforeExit);
    EXPECT_TRUE(shell.m_bOpenSettingsOnExit);
    // A registered hot key that is handled without ending, unlike 'S'.
    EXPECT_FALSE(KeyEnds(shell, VK_F9));
}

TEST_F(ScreensaverInputTest, WidescreenKeySetsEveryCameraUnlessTheTuningEditorIsShown)
{
    TestShell& shell = RunningShell();
    Scene scene(shell.m_pd3dDevice);
    auto* first = new Camera("Camera01");
    auto* second = new Camera("Other");
    scene.AddObject(first);
    scene.AddObject(second);
    shell.m_pMainScene = &scene;
    // A ratio of 1.6 differs from 16:9 (about 1.778), so the checks can tell the emulated shape
    // from the monitor's own.
    shell.m_fTargetAspect = 1.6f;

    *shell.m_Tuning.GetValuePtr("Tuning.EnableDraw") = 1.0f;
    // While the editor is drawn, 'W' is not taken as the widescreen key. It ends the screensaver
    // and leaves the emulation flag alone.
    EXPECT_TRUE(KeyEnds(shell, 'W'));
    EXPECT_FALSE(shell.m_bWidescreenEmulation);

    *shell.m_Tuning.GetValuePtr("Tuning.EnableDraw") = 0.0f;
    EXPECT_FALSE(KeyEnds(shell, 'W'));
    EXPECT_TRUE(shell.m_bWidescreenEmulation);
    EXPECT_TRUE(shell.m_bWidescreenChanged);
    // Both cameras are checked, since changing the current one alone would bring the old shape
    // back at the next camera switch.
    EXPECT_FLOAT_EQ(first->GetAspectRatio(), 1.6f);
    EXPECT_FLOAT_EQ(second->GetAspectRatio(), 1.6f);

    SetSetting("MonitorAspectRatio", "2: 2");
    // A stored setting has no effect until it is read; the next 'W' press then turns emulation off
    // with the new monitor shape.
    shell.ReadSettings();
    EXPECT_FALSE(KeyEnds(shell, 'W'));
    EXPECT_FALSE(shell.m_bWidescreenEmulation);
    EXPECT_FLOAT_EQ(second->GetAspectRatio(), 16.0f / 9.0f) << "back to the monitor's own shape";
    // The scene is a local object and the shell is not, so the shell must let go of it before this
    // function returns.
    shell.m_pMainScene = nullptr;
}

TEST_F(ScreensaverInputTest, AMouseMoveEndsOnlyWhenEnabledWhileAButtonAlwaysEnds)
{
    TestShell& shell = RunningShell();
    Send(shell, WM_MOUSEMOVE, 0, MousePosition(10, 20));
    // A second, different position is needed: even with mouse moves enabled the first message
    // would only record where the mouse is.
    Send(shell, WM_MOUSEMOVE, 0, MousePosition(11, 20));
    EXPECT_FALSE(TakeClose(shell)) << "\"DisableOnMouseActivate\" defaults to 1";
    Send(shell, WM_RBUTTONDOWN);
    EXPECT_TRUE(TakeClose(shell));

    SetSetting("DisableOnMouseActivate", "2: 0");
    Send(shell, WM_MOUSEMOVE, 0, MousePosition(10, 20));
    EXPECT_FALSE(TakeClose(shell)) << "still the value read at the start";
    // Makes the running shell read its settings again. Until then the move above was still judged
    // by the old value.
    Send(shell, shell.m_uReloadMessage);
    Send(shell, WM_MOUSEMOVE, 0, MousePosition(10, 20));
    EXPECT_FALSE(TakeClose(shell)) << "the first message only records";
    EXPECT_EQ(shell.m_ptFirstMouse.x, 10);
    // Windows can send WM_MOUSEMOVE without any movement, so a repeat of the recorded position
    // must not end the screensaver.
    Send(shell, WM_MOUSEMOVE, 0, MousePosition(10, 20));
    EXPECT_FALSE(TakeClose(shell));
    // Only y changes here, from 20 to 21, which shows that the vertical distance counts too and
    // that there is no tolerance.
    Send(shell, WM_MOUSEMOVE, 0, MousePosition(10, 21));
    EXPECT_TRUE(TakeClose(shell)) << "one pixel away";
}

TEST_F(ScreensaverInputTest, LosingActivationEndsAndLogsTheNewForegroundWindow)
{
    TestShell& shell = RunningShell();
    HWND other = D3DAppTest::CreateRendererWindow("Calculator");
    // The other window must be in front before the message is sent, because the handler logs the
    // title of the foreground window at that moment.
    SetForegroundWindow(other);
    D3DAppTest::LogWatch log;
    // A wParam of 0 means that the application is being deactivated.
    Send(shell, WM_ACTIVATEAPP, 0);
    EXPECT_TRUE(TakeClose(shell));
    EXPECT_FALSE(shell.m_bActive);
    EXPECT_NE(log.NewText().find("WM_ACTIVATE received. New foreground window: Calculator\n"),
              std::string::npos);
    DestroyWindow(other);

    // The deactivation cleared the flag; it is set again so that the last check can show that
    // SC_SCREENSAVE leaves it alone.
    shell.m_bActive = TRUE;
    EXPECT_EQ(Send(shell, WM_SYSCOMMAND, SC_SCREENSAVE), 0);
    EXPECT_FALSE(TakeClose(shell));
    EXPECT_TRUE(shell.m_bActive);
}

TEST_F(ScreensaverInputTest, DestroyClosesTheCursorMessageIsAnsweredAndWithoutADeviceNothingIsHandled)
{
    TestShell& shell = RunningShell();
    // The answer 1 tells Windows that the cursor has been dealt with, which stops its default
    // handling.
    EXPECT_EQ(Send(shell, WM_SETCURSOR), 1);
    Send(shell, WM_DESTROY);
    EXPECT_TRUE(TakeClose(shell));
    EXPECT_FALSE(shell.m_bActive);

    shell.m_bActive = TRUE;
    IDirect3DDevice9* device = shell.m_pd3dDevice;
    // The device is only detached, not released. It is put back at the end so that the shell's
    // clean-up still finds it.
    shell.m_pd3dDevice = nullptr;
    EXPECT_FALSE(KeyEnds(shell, 'A'));
    Send(shell, WM_DESTROY);
    EXPECT_FALSE(TakeClose(shell));
    shell.m_pd3dDevice = device;
}

TEST_F(ScreensaverInputTest, EscapeInTheTuningEditorSavesAChangedTreeAndEnds)
{
    TestShell& shell = RunningShell();
    TestSupport::TempDir folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The editor saves to a relative path, so the current folder decides where values.txt lands.
    // The folder is process-wide and is restored before the temporary one goes away.
    std::filesystem::current_path(folder.Path());

    EXPECT_FALSE(shell.OnTuningKey(shell.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0)) << "editor off";
    *shell.m_Tuning.GetValuePtr("EnableControl") = 1.0f;
    // With the editor on, the key's release is swallowed but does nothing. Only the press saves
    // and ends.
    EXPECT_TRUE(shell.OnTuningKey(shell.m_hWnd, WM_KEYUP, VK_ESCAPE, 0));
    EXPECT_FALSE(TakeClose(shell));
    *shell.m_Tuning.GetValuePtr("MipMapNumber") = 3.0f;
    EXPECT_TRUE(shell.OnTuningKey(shell.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0));
    EXPECT_TRUE(TakeClose(shell));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "values.txt"));

    std::filesystem::current_path(previous);
}

TEST_F(ScreensaverInputTest, TheFirstCameraKeySelectsCamera01)
{
    TestShell& shell = RunningShell();
    Scene scene(shell.m_pd3dDevice);
    auto* camera = new Camera("Camera01");
    scene.AddObject(camera);
    shell.m_pMainScene = &scene;
    // FALSE means not handled: a key release, or a key that belongs to no camera, is left to the
    // rest of the input code.
    EXPECT_FALSE(shell.OnCameraKey(shell.m_hWnd, WM_KEYUP, VK_F1, 0));
    EXPECT_FALSE(shell.OnCameraKey(shell.m_hWnd, WM_KEYDOWN, 'A', 0));
    EXPECT_TRUE(shell.OnCameraKey(shell.m_hWnd, WM_KEYDOWN, VK_F1, 0));
    EXPECT_EQ(scene.GetCurrentCamera(), camera);
    shell.m_pMainScene = nullptr;
}

TEST_F(ScreensaverInputTest, F2MakesTheControlledCameraCurrentWhoseKeysDoNotEnd)
{
    TestSupport::TempDir folder; // the controlled camera's state file goes here
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    TestShell& shell = RunningShell();
    Scene scene(shell.m_pd3dDevice);
    auto* first = new Camera("Camera01");
    scene.AddObject(first);
    // A normal camera is current first, so the checks below prove that F2 really switched.
    scene.SetCurrentCamera(first);
    shell.m_pMainScene = &scene;

    EXPECT_TRUE(shell.OnCameraKey(shell.m_hWnd, WM_KEYDOWN, VK_F2, 0));
    // An assertion rather than an expectation, because the lines below use the pointer.
    ASSERT_NE(scene.GetCurrentCamera(), nullptr);
    EXPECT_EQ(scene.GetCurrentCamera(), CControlledCamera::GetInstancePointer());
    EXPECT_EQ(scene.GetCurrentCamera()->GetName(), "ControlledCamera");
    EXPECT_FALSE(KeyEnds(shell, VK_LEFT)) << "the camera's keys steer it";
    EXPECT_TRUE(shell.m_bActive);
    EXPECT_TRUE(KeyEnds(shell, 'Q')) << "other keys still end";

    // The controlled camera is a single shared instance. It is taken out of the scene first and
    // then dropped, so that no later test finds it or its state.
    scene.SetCurrentCamera(nullptr);
    shell.m_pMainScene = nullptr;
    CControlledCamera::SetInstance(nullptr);
    std::filesystem::current_path(previous);
}

} // namespace
