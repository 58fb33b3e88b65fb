// The signals between renderer processes (quit, wallpaper pause and resume) and
// the settings program started after the run.
#include "ShellTestSupport.h"

#include "Platform/ChildProcessHelper.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Files/VolumeInformation.h"
#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/Messages.h"

#include "support/TestSandbox.h"

#include <fstream>
#include <iterator>

namespace {

using ShellTest::ShellFixture;
using ShellTest::TestShell;

class ScreensaverQuitTest : public ShellFixture {};

TEST_F(ScreensaverQuitTest, ASignalledQuitEventStopsRenderingAndClosesTheWindowOnce)
{
    TestShell& shell = NewShell();
    shell.m_hWnd = D3DAppTest::CreateRendererWindow("quit");
    // The first FALSE makes the event reset itself: a successful wait uses up the signal. It
    // starts unsignalled, and this shell needs just the window and the event, so Create is not
    // called.
    shell.m_hQuitEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    shell.m_bActive = TRUE;
    shell.CheckQuitSignals();
    EXPECT_TRUE(shell.m_bActive) << "nothing signalled";

    SetEvent(shell.m_hQuitEvent);
    shell.CheckQuitSignals();
    // The flag is cleared at once, while the close is only posted and waits in the queue.
    // Rendering stops without waiting for that message.
    EXPECT_FALSE(shell.m_bActive);
    MSG message{};
    EXPECT_TRUE(PeekMessageA(&message, shell.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    // The signal was used up by the check before. If the event stayed set, each further check
    // would post another close.
    shell.CheckQuitSignals();
    EXPECT_FALSE(PeekMessageA(&message, shell.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        << "the event reset itself";
    DestroyWindow(shell.m_hWnd);
    // The test destroyed the window itself, so the handle is cleared for the fixture's clean-up.
    shell.m_hWnd = nullptr;
}

class ScreensaverPauseTest : public ShellFixture {
protected:
    TestShell& Wallpaper()
    {
        TestShell& shell = NewShell("/w");
        // The event has the name other processes use to signal a wallpaper, and it resets itself
        // after one successful wait.
        shell.m_hPauseEvent = CreateEventA(nullptr, FALSE, FALSE, CScreensaverApp::kPauseEvent);
        shell.m_bActive = TRUE;
        shell.CheckQuitSignals(); // the first check starts the once-a-second watch
        return shell;
    }

    // The once-a-second watch runs on this clock, so the tests can step just short of a second or
    // past it.
    Platform::TestClock::Scope m_Clock;
};

TEST_F(ScreensaverPauseTest, APausedWallpaperResumesWithinASecondAfterTheScreensaverEnds)
{
    TestShell& shell = Wallpaper();
    // A named mutex exists as long as a handle to it is open. Holding this one stands for a
    // running screensaver; closing it below stands for its end.
    HANDLE screensaver = CreateMutexA(nullptr, TRUE, CScreensaverApp::kScreensaverMutex);
    SetEvent(shell.m_hPauseEvent);
    shell.CheckQuitSignals();
    // No time has passed since the check in Wallpaper, so the event is not looked at yet. The
    // signal is not lost; it stays in the event.
    EXPECT_TRUE(shell.m_bActive) << "checked only once a second";
    // One millisecond more than the interval, so that the next check is due.
    Platform::TestClock::Advance(1001);
    shell.CheckQuitSignals();
    EXPECT_FALSE(shell.m_bActive);
    // Remembers why the wallpaper stopped. Only a pause with this mark is lifted again.
    EXPECT_TRUE(shell.m_bPausedForScreensaver);

    Platform::TestClock::Advance(1001);
    shell.CheckQuitSignals();
    EXPECT_FALSE(shell.m_bActive) << "the screensaver still runs";
    // This was the only handle, so the mutex and its name are gone from here on.
    CloseHandle(screensaver);
    Platform::TestClock::Advance(500);
    shell.CheckQuitSignals();
    EXPECT_FALSE(shell.m_bActive);
    // 500 + 501 = 1001 ms since the last full check. At 500 ms the wallpaper had to stay paused
    // although the screensaver had already ended.
    Platform::TestClock::Advance(501);
    shell.CheckQuitSignals();
    EXPECT_TRUE(shell.m_bActive);
    EXPECT_FALSE(shell.m_bPausedForScreensaver);
}

TEST_F(ScreensaverPauseTest, AWallpaperStoppedByTheUserIgnoresThePauseSignal)
{
    TestShell& shell = Wallpaper();
    // Inactive before the signal arrives, which is the state the pause must not take for its own.
    shell.m_bActive = FALSE;
    SetEvent(shell.m_hPauseEvent);
    Platform::TestClock::Advance(1001);
    shell.CheckQuitSignals();
    EXPECT_FALSE(shell.m_bPausedForScreensaver);
    // A timeout of 0 only polls. The signal is used up even though it was ignored; left in the
    // event it could pause the wallpaper later, after the user has started it again.
    EXPECT_EQ(WaitForSingleObject(shell.m_hPauseEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "consumed";
    Platform::TestClock::Advance(1001);
    shell.CheckQuitSignals();
    // No screensaver mutex exists, so a paused wallpaper would resume now. Without the pause mark
    // this one stays stopped.
    EXPECT_FALSE(shell.m_bActive) << "not resumed either";
}

// --- The settings program -------------------------------------------------------

const TestSupport::ChildProcessBody kSettingsProgramChild("ShellSettingsProgram", [] {
    // The line, then the program that was started (argv[0], as resolved).
    std::ifstream arguments("/proc/self/cmdline", std::ios::binary);
    std::string program;
    // The arguments in this file are separated by zero bytes, so reading up to the first one gives
    // the program alone, even if its path contains blanks.
    std::getline(arguments, program, '\0');
    std::ofstream(ChildProcessTest::Setting("GLIMM_TEST_OUTPUT")) << GetCommandLineA() << '\n' << program;
});

class ScreensaverSettingsProgramTest : public ShellFixture {
protected:
    void TearDown() override
    {
        // The file system name a test sets applies to the whole process and would otherwise decide
        // the program name in the tests that follow.
        Platform::Volumes::Reset();
        ShellFixture::TearDown();
    }

    // Runs the settings start with this test program standing in for the entry
    // program; returns the command line it was started with. m_Started is the file
    // name of the program that ran.
    std::string StartSettings(TestShell& shell)
    {
        const std::string output = (m_Folder.Path() / "line.txt").string();
        // The child inherits both variables: one picks the body it runs, the other tells it where
        // to write. They are removed right after the start so that no other child takes them up.
        setenv("GLIMM_TEST_CHILD", "ShellSettingsProgram", 1);
        setenv("GLIMM_TEST_OUTPUT", output.c_str(), 1);
        shell.OpenSettingsProgram();
        unsetenv("GLIMM_TEST_CHILD");
        unsetenv("GLIMM_TEST_OUTPUT");
        // The file is read without waiting, so the child must have finished writing by the time
        // OpenSettingsProgram returns.
        std::ifstream file(output);
        std::string line;
        std::getline(file, line);
        std::string program;
        std::getline(file, program);
        // Only the file name is kept, so the tests need not know the real folder behind the
        // Windows path.
        m_Started = std::filesystem::path(program).filename().string();
        return line;
    }

    static std::string SystemPath(const std::string& name)
    {
        return Platform::SystemFolders::SystemDirectory() + "\\" + name;
    }

    TestSupport::TempDir m_Folder;
    std::string m_Started;
};

TEST_F(ScreensaverSettingsProgramTest, NtfsPrefersTheUnderscoredNameAndQuotesThePath)
{
    // Both names are installed, so the result shows which one is preferred and not merely which
    // one exists.
    ASSERT_TRUE(Platform::SystemFolders::InstallProgram(ChildProcessTest::TestProgram(),
                                                        "Simple 3D Screensaver.scr"));
    ASSERT_TRUE(Platform::SystemFolders::InstallProgram(ChildProcessTest::TestProgram(),
                                                        "Simple_3D_Screensaver.scr"));
    TestShell& shell = NewShell();
    D3DAppTest::LogWatch log;
    // The quotes are expected although this name has no blanks: quoting does not depend on the
    // name.
    EXPECT_EQ(StartSettings(shell), "\"" + SystemPath("Simple_3D_Screensaver.scr") + "\"");
    EXPECT_NE(log.NewText().find("Opening settings window: " + SystemPath("Simple_3D_Screensaver.scr") +
                                 " ... succeeded\n"),
              std::string::npos);
}

TEST_F(ScreensaverSettingsProgramTest, OnAFatSystemDriveTheNameWithBlanksStartsQuoted)
{
    ASSERT_TRUE(Platform::SystemFolders::InstallProgram(ChildProcessTest::TestProgram(),
                                                        "Simple 3D Screensaver.scr"));
    ASSERT_TRUE(Platform::SystemFolders::InstallProgram(ChildProcessTest::TestProgram(),
                                                        "Simple_3D_Screensaver.scr"));
    // Both programs are installed as in the test before; the file system of the system drive is
    // the only difference and must alone turn the choice round.
    Platform::Volumes::SetFileSystemName('C', "FAT32");
    TestShell& shell = NewShell();
    EXPECT_EQ(StartSettings(shell), "\"" + SystemPath("Simple 3D Screensaver.scr") + "\"")
        << "quoted, so no other program can be taken for it";
}

TEST_F(ScreensaverSettingsProgramTest, ABlankSeparatedPrefixProgramIsNeverStarted)
{
    // Unquoted, "C:\Windows\System32\Simple" would be tried before the real name.
    ASSERT_TRUE(Platform::SystemFolders::InstallProgram(ChildProcessTest::TestProgram(), "Simple"));
    ASSERT_TRUE(Platform::SystemFolders::InstallProgram(ChildProcessTest::TestProgram(),
                                                        "Simple 3D Screensaver.scr"));
    Platform::Volumes::SetFileSystemName('C', "FAT32");
    TestShell& shell = NewShell();
    // This line would look the same whichever program had run, since it is only the text passed to
    // the start.
    EXPECT_EQ(StartSettings(shell), "\"" + SystemPath("Simple 3D Screensaver.scr") + "\"");
    // The check that counts: the name comes from the running child itself and shows which file the
    // path was resolved to.
    EXPECT_EQ(m_Started, "Simple 3D Screensaver.scr");
    // The program lies in the shared system folder, so it is removed for the tests that follow.
    // NativePath turns the Windows path into one the file functions understand.
    std::filesystem::remove(Platform::NativePath(SystemPath("Simple")));
}

} // namespace
