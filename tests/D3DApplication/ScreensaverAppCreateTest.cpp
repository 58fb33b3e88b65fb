// The shell's start-up: "/SHOWNORES", one instance per mode, the wallpaper's pause
// signal, the log path and header, and the settings handed to the base.
#include "ShellTestSupport.h"

#include "Platform/ChildProcessHelper.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/Resources.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/Messages.h"

#include <filesystem>
#include <fstream>

namespace {

using ShellTest::ShellFixture;

// Checks what Create does before and while it starts the shell: which instance may run, where the
// log goes and what its header says, and which settings reach the base. Tests first set the scene
// with named mutexes and events that play another instance, or with settings and maker flags, and
// then make the shell and call Create. Results are read from the shell's fields, the log and the
// signalled events. The path that ends the process runs in a child process, because it would end
// the test program too.
class ScreensaverCreateTest : public ShellFixture {};

// Defined at namespace scope so that it is registered before main runs; the test program started
// again with "child:ShellShowNoRes" finds this body by its name.
const TestSupport::ChildProcessBody kShowNoResChild("ShellShowNoRes", [] {
    ShellTest::TestShell shell;
    shell.Create(nullptr);
    ExitProcess(7); // Create must not return
});

TEST_F(ScreensaverCreateTest, ShowNoResShowsTheReinstallMessageAndEndsWithZeroEvenWhileAnotherInstanceRuns)
{
    // Held until the child has ended, so the child meets a running instance. The message has to
    // come before the instance check, or the child would wait and give up without showing it.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, CScreensaverApp::kScreensaverMutex);
    // The quotes keep a program path with spaces in one piece. "/SHOWNORES" comes second, which
    // shows that it is found behind another switch.
    const std::string line = "\"" + Platform::WindowsPath(ChildProcessTest::TestProgram()) +
                             "\" child:ShellShowNoRes /SHOWEXCEPTION /SHOWNORES";
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("ShellShowNoRes", {}, line);
    // Saved now, because the recorded message boxes are matched to the child by this id after it
    // has ended.
    const DWORD childId = child.dwProcessId;
    // Exit code 0 comes from inside Create; 7 would mean that Create returned to the child's body.
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
    CloseHandle(mutex);

    int shown = 0;
    for (const Platform::MessageBoxRecord& box : Platform::RecordedMessageBoxes()) {
        if (box.processId != childId)
            continue;
        ++shown;
        EXPECT_EQ(box.caption, "Error!");
        EXPECT_EQ(box.text, "Can't find the resource file! Please reinstall screensaver.");
        EXPECT_EQ(box.type, MB_ICONERROR);
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(ScreensaverCreateTest, ASecondInstanceAsksTheFirstToQuitThenGivesUpAfterTenRetries)
{
    // The retries wait on the test clock, so the five seconds they add up to are not spent in real
    // time.
    Platform::TestClock::Scope clock;
    HANDLE first = CreateMutexA(nullptr, TRUE, CScreensaverApp::kScreensaverMutex);
    // An auto-reset event, not signalled at first: the wait below can succeed only if something
    // signalled it during Create.
    HANDLE firstQuit = CreateEventA(nullptr, FALSE, FALSE, CScreensaverApp::kScreensaverEvent);
    auto& shell = NewShell();
    D3DAppTest::LogWatch log;
    const DWORD start = timeGetTime();

    EXPECT_EQ(shell.Create(nullptr), E_FAIL);
    // A timeout of zero only polls, so a missing signal fails at once instead of hanging the test.
    EXPECT_EQ(WaitForSingleObject(firstQuit, 0), WAIT_OBJECT_0) << "the first instance was asked to quit";
    EXPECT_EQ(timeGetTime() - start, 10u * 500u) << "ten retries, 500 ms apart";
    EXPECT_EQ(shell.m_hWnd, nullptr);
    // The header would be written after the instance check, so a second instance that gives up
    // leaves no header in the log.
    EXPECT_EQ(log.NewText().find("Build Hash"), std::string::npos) << "no log header";
    CloseHandle(firstQuit);
    CloseHandle(first);
}

TEST_F(ScreensaverCreateTest, AScreensaverRunsBesideAWallpaperAndPausesIt)
{
    // The wallpaper mode has a mutex of its own, so holding it does not stop a screensaver from
    // starting.
    HANDLE wallpaper = CreateMutexA(nullptr, TRUE, CScreensaverApp::kWallpaperMutex);
    HANDLE pause = CreateEventA(nullptr, FALSE, FALSE, CScreensaverApp::kPauseEvent);
    auto& shell = NewShell();
    EXPECT_EQ(shell.Create(nullptr), 0);
    EXPECT_NE(shell.m_hInstanceMutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(pause, 0), WAIT_OBJECT_0);
    EXPECT_EQ(shell.m_hPauseEvent, nullptr) << "only a wallpaper keeps the pause event";
    CloseHandle(pause);
    CloseHandle(wallpaper);
}

TEST_F(ScreensaverCreateTest, TheLogFolderGetsOneBackslashWhetherOrNotItEndsWithOne)
{
    auto& shell = NewShell();
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    // With no "LogsRootDir" the log goes to the system folder. The path is worked out again on
    // each call, so one shell, never started, serves all the cases here.
    EXPECT_EQ(shell.LogFilePath(), std::string(system) + "\\Simple.log");
    SetMakerFlag("LogsRootDir", "D:\\Logs");
    EXPECT_EQ(shell.LogFilePath(), "D:\\Logs\\Simple.log");
    SetMakerFlag("LogsRootDir", "D:\\Logs\\");
    EXPECT_EQ(shell.LogFilePath(), "D:\\Logs\\Simple.log");
    // "LogsRootDir" is still set, so the empty path shows that switching the log off comes first.
    SetMakerFlag("DisableLogging", "1");
    EXPECT_EQ(shell.LogFilePath(), "");
}

TEST_F(ScreensaverCreateTest, StartUpWritesTheHeaderAndHandsTheSettingsToTheBase)
{
    // Settings are written before the shell exists, since Create is what hands them to the base.
    SetSetting("EnableMultiMonitorMode", "2: 0");
    SetSetting("EnableAntialiasing", "2: 1");
    SetSetting("AntialiasingQualityLevel", "2: 3");
    SetSetting("DisableMonitorSleep", "2: 1");
    SetSetting("AppPath", "C:\\Program Files\\Simple");
    auto& shell = NewShell();
    D3DAppTest::LogWatch log;
    ASSERT_EQ(shell.Create(nullptr), 0);

    const std::string text = log.NewText();
    EXPECT_NE(text.find("Simple 3D Screensaver 1.1 ("), std::string::npos);
    EXPECT_NE(text.find("Architecture: x86\n"), std::string::npos);
    EXPECT_NE(text.find("Build Hash: " + shell.GetBuildHash() + "\n"), std::string::npos);
    EXPECT_NE(text.find("Installation directory: C:\\Program Files\\Simple\n"), std::string::npos);
    // The title carries the current UTC year, so the expected text is built from the clock and
    // does not go stale.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    EXPECT_EQ(shell.m_strWindowTitle, "Simple 3D Screensaver\xA9" + std::to_string(now.wYear) + " Tarnwick");
    EXPECT_FALSE(shell.m_bMultiHead);
    EXPECT_TRUE(shell.m_bBlackScreens) << "the default";
    EXPECT_TRUE(shell.m_bAntialiasing);
    EXPECT_EQ(shell.m_dwMultisampleQuality, 3u);
    EXPECT_TRUE(shell.m_bDisableMonitorSleep);
    // Windows gives one number for a registered message name for the whole session, so registering
    // it again here returns the value the shell got.
    EXPECT_EQ(shell.m_uReloadMessage, RegisterWindowMessageA("TarnwickReloadRegInfoMessage"));
    EXPECT_NE(shell.m_hQuitEvent, nullptr);
    EXPECT_TRUE(shell.m_Tuning.HasParameter("Windowed")) << "the built-in tuning defaults are loaded";
}

TEST_F(ScreensaverCreateTest, DefaultsThatStopAtABadLineNameItInTheLog)
{
    struct OverrideScope {
        // Runs on every way out, including the early return of a failed ASSERT, so later tests get
        // the real defaults back.
        ~OverrideScope() { Platform::ClearResourceOverrides(); }
    } scope;
    // A value no number reads as: the defaults stop there, as a failed load does.
    Platform::OverrideResource(TuningControl::kControlFileType, TuningControl::kDefaultsResourceId,
                               "Ambient.r 0.07\r\nAmbient.g NaN\r\nAmbient.b 0.35\r\n");
    auto& shell = NewShell();
    D3DAppTest::LogWatch log;
    // A bad line in the defaults does not stop the start; it is only logged.
    ASSERT_EQ(shell.Create(nullptr), 0);
    EXPECT_NE(log.NewText().find("ERROR: Tuning defaults (resource CONTROLFILE 108), line 2 cannot be read, "
                                 "the lines after it are not loaded: 'Ambient.g NaN'\n"),
              std::string::npos);
    EXPECT_TRUE(shell.m_Tuning.HasParameter("Ambient.r"));
    EXPECT_FALSE(shell.m_Tuning.HasParameter("Ambient.b"));
}

TEST_F(ScreensaverCreateTest, AMissingSystemFolderIsMadeForTheLogAndAnUnwritableLogIsSaidOnStderr)
{
    // No settings store: the log goes to the system folder, which a fresh machine lacks.
    std::filesystem::remove_all(Platform::NativePath("C:\\Windows"));
    {
        auto& shell = NewShell();
        ASSERT_EQ(shell.Create(nullptr), 0);
        EXPECT_TRUE(std::filesystem::exists(Platform::NativePath("C:\\Windows\\System32\\Simple.log")));
        EXPECT_NE(GetProgramLog().GetName().find("Simple.log"), std::string::npos);
        TearDown();
    }
    // A log folder below a file can never be made.
    std::ofstream(Platform::NativePath("C:\\") / "notes.txt") << "a file";
    SetMakerFlag("LogsRootDir", "C:\\notes.txt\\logs");
    // Capturing starts before the shell is made, because the message is written while Create opens
    // the log.
    testing::internal::CaptureStderr();
    auto& shell = NewShell();
    // A log that cannot be written does not make the start fail.
    ASSERT_EQ(shell.Create(nullptr), 0);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find(
            "Log: \"C:\\notes.txt\\logs\\Simple.log\" cannot be written; the log is kept in memory only\n"),
        std::string::npos);
}

} // namespace
