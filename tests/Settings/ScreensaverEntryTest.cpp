// The entry program's actions in-process: Run starts the renderer found by the file
// search and waits for it, ChangePassword calls the system's password dialog, Test
// does nothing; and the built program, started beside a stand-in renderer.
#include "SettingsTestSupport.h"

#include "settings/ScreensaverEntry.h"

#include "Engine/Utils/System/FormatString.h"
#include "Platform/ChildProcessHelper.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Windows/MessageBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace SettingsTest;
namespace fs = std::filesystem;

// Runs WinMain inside the test program, with the command line passed in GLIMM_COMMAND_LINE, and
// checks what it leaves behind: recorded message boxes, password calls or the report of a started
// renderer. That renderer is this same test program behind a link with the renderer's name;
// GLIMM_TEST_CHILD tells it to run StandInRenderer, which reports to the file named by
// GLIMM_TEST_OUTPUT. Both variables are set before each test, because started processes inherit
// them. The last test starts the built program as a process of its own instead.
constexpr const char* kRenderer = "Glimm Wyldra 3D Screensaver.exe";
constexpr const char* kNotFound = "Can't find the main file! Please reinstall screensaver.";
// Holds the report back long enough that a WinMain that did not wait would return before the file
// exists.
constexpr auto kRendererLifetime = std::chrono::milliseconds(300);

// The renderer's stand-in: waits a while, then writes the line it was started with
// and its working folder, so the test sees both only once the process has ended.
const TestSupport::ChildProcessBody kStandInRenderer("StandInRenderer", [] {
    std::this_thread::sleep_for(kRendererLifetime);
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    // Command line first, folder second: StartedRenderer reads the two lines back in this order.
    std::ofstream(ChildProcessTest::Setting("GLIMM_TEST_OUTPUT")) << GetCommandLineA() << '\n' << folder;
});

struct Started {
    std::string commandLine;
    std::string folder;
};

class ScreensaverEntryTest : public ProductFolders {
protected:
    void SetUp() override
    {
        ProductFolders::SetUp();
        // The file search also looks in the working folder, so each test starts from one that
        // holds no renderer.
        fs::current_path(m_Root.Path());
        // The records belong to the whole process, so boxes from earlier tests would be counted
        // here.
        Platform::ClearRecordedMessageBoxes();
        setenv("GLIMM_TEST_CHILD", "StandInRenderer", 1);
        setenv("GLIMM_TEST_OUTPUT", m_Output.c_str(), 1);
    }

    void TearDown() override
    {
        // Left in place, the variables would be inherited by children of later tests, which would
        // then act as this renderer.
        unsetenv("GLIMM_TEST_CHILD");
        unsetenv("GLIMM_TEST_OUTPUT");
        ProductFolders::TearDown();
    }

    static int RunEntry(const std::string& line)
    {
        // WinMain gets null for its own command line argument, so the variable is what carries the
        // line. It is removed right after the call to keep it from later code.
        setenv("GLIMM_COMMAND_LINE", line.c_str(), 1);
        const int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        unsetenv("GLIMM_COMMAND_LINE");
        return result;
    }

    // This test program under the renderer's name in a folder of the test's own.
    std::string StandInIn(const std::string& name) const
    {
        const std::string folder = Folder(name);
        // Making a link fails if the name is taken, so each call within a test needs a folder name
        // of its own.
        fs::create_symlink(ChildProcessTest::TestProgram(), Platform::NativePath(folder) / kRenderer);
        return folder;
    }

    std::optional<Started> StartedRenderer() const
    {
        std::ifstream file(m_Output);
        Started started;
        // A missing file fails this read just as an empty one does, so nullopt means that no
        // report was written.
        if (!std::getline(file, started.commandLine))
            return std::nullopt;
        std::getline(file, started.folder);
        return started;
    }

    const std::string m_Output = m_Root / "started.txt";
};

TEST_F(ScreensaverEntryTest, RunWithoutTheRendererShowsOneNotFoundBox)
{
    // The result is 0 even though nothing was started; the message box is the only sign of the
    // failure.
    EXPECT_EQ(RunEntry("x.scr /s"), 0);
    const std::vector<Platform::MessageBoxRecord> boxes = Platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNotFound);
    EXPECT_EQ(boxes[0].caption, "Error!");
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_EQ(StartedRenderer(), std::nullopt);
}

TEST_F(ScreensaverEntryTest, RunStartsTheQuotedRendererInTheInstallationFolderAndWaitsForIt)
{
    struct Case {
        const char* name;
        bool appPathHoldsRenderer;
        bool setAppPath;
        bool setInstallLocation;
    };
    // Which folder holds the renderer, which values are set; the working folder is
    // the first value set, else the renderer's own folder.
    const Case cases[] = {
        {"in AppPath", true, true, true},
        {"AppPath without it still names the folder", false, true, true},
        {"install location only", false, false, true},
        {"its own folder", false, false, false},
    };
    // The second row traced: AppPath names "/app" without the renderer and the install location
    // names "/r" with it. The file is found through the install location, yet the renderer runs in
    // "/app".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // A report left from the previous row could pass for this row's.
        fs::remove(m_Output);
        const std::string app = Folder(std::string(c.name) + "/app");
        const std::string install = Folder(std::string(c.name) + "/install");
        // "/app/r" lies below the app folder, not in it, so the plain app folder never holds the
        // renderer.
        const std::string rendererFolder =
            StandInIn(std::string(c.name) + (c.appPathHoldsRenderer ? "/app/r" : "/r"));
        if (c.appPathHoldsRenderer)
            SetValue(kAppPath, rendererFolder);
        else if (c.setAppPath)
            SetValue(kAppPath, app);
        if (c.setInstallLocation)
            SetValue(kInstallLocation, c.appPathHoldsRenderer ? install : rendererFolder);
        // With no value stored, the working folder is what leads the search to the renderer.
        if (!c.setAppPath && !c.setInstallLocation)
            fs::current_path(Platform::NativePath(rendererFolder));

        // The program's name points to a folder unrelated to the renderer, so a working folder
        // taken from this line would fail the checks below.
        EXPECT_EQ(RunEntry("\"C:\\Windows\\System32\\x.scr\" /s"), 0);
        const std::optional<Started> started = StartedRenderer();
        ASSERT_TRUE(started.has_value()) << "ended before WinMain returned";
        EXPECT_EQ(started->commandLine, "\"" + rendererFolder + "\\" + kRenderer + "\"");
        // Only the second row gives the app folder; in the others the first value set, if there is
        // one, already names the renderer's folder.
        const std::string expectedFolder = c.setAppPath && !c.appPathHoldsRenderer ? app : rendererFolder;
        EXPECT_EQ(started->folder, expectedFolder);
        EXPECT_TRUE(Platform::RecordedMessageBoxes().empty());
        // Leaves the renderer's folder, so that the next row cannot find this one through the
        // working folder.
        fs::current_path(m_Root.Path());
    }
}

TEST_F(ScreensaverEntryTest, ARendererThatCannotStartShowsTheSystemErrorNumber)
{
    const std::string folder = Folder("app");
    TestSupport::WriteFile(Platform::NativePath(folder) / kRenderer, "not a program");
    // The file exists, so the search succeeds, but without the right to execute it the start
    // itself fails. That leads to the second message and not to the "not found" one.
    fs::permissions(Platform::NativePath(folder) / kRenderer, fs::perms::owner_read | fs::perms::owner_write);
    SetValue(kAppPath, folder);

    // The number the system gives for this file.
    std::string line = "\"" + folder + "\\" + kRenderer + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The same start is tried directly to learn the error number instead of fixing one in the
    // test. CreateProcessA may write into the command line, hence the modifiable string.
    ASSERT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                &startup, &process));
    const DWORD error = GetLastError();
    ASSERT_NE(error, 0u);

    EXPECT_EQ(RunEntry("x.scr /s"), 0);
    const std::vector<Platform::MessageBoxRecord> boxes = Platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              FormatString("Can't start the screensaver! Error code: %u. Please try to restart your "
                           "computer.",
                           static_cast<unsigned>(error)));
    EXPECT_EQ(boxes[0].caption, "Error!");
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
}

// --- ChangePassword and Test ------------------------------------------------------

struct PasswordCall {
    // Kept as a copy, so the record does not depend on the caller's text staying alive after the
    // call.
    std::string registryKey;
    HWND owner;
    DWORD reserved1;
    DWORD reserved2;
};
// The fake dialog is a plain function with no place for context, so its calls collect in a global
// that each test using it clears first.
std::vector<PasswordCall> g_PasswordCalls;

DWORD FakePwdChangePassword(LPCSTR registryKey, HWND owner, DWORD reserved1, DWORD reserved2)
{
    // Building a string from a null pointer is undefined, so a null key is recorded as readable
    // text.
    g_PasswordCalls.push_back({registryKey != nullptr ? registryKey : "(null)", owner, reserved1, reserved2});
    return 0;
}

TEST_F(ScreensaverEntryTest, ChangePasswordCallsThePasswordDialogOnceWithoutTheWindow)
{
    g_PasswordCalls.clear();
    Platform::RegisterModule("MPR.DLL",
                             {{"PwdChangePasswordA", Platform::ExportedFunction(&FakePwdChangePassword)}});
    EXPECT_EQ(RunEntry("x.scr /a 7"), 0);
    // The export is taken away again because the next test relies on the password module being
    // absent.
    Platform::UnregisterModuleExport("MPR.DLL", "PwdChangePasswordA");
    ASSERT_EQ(g_PasswordCalls.size(), 1u);
    EXPECT_EQ(g_PasswordCalls[0].registryKey, "SCRSAVE");
    // The 7 from the command line is not handed on: the dialog gets no owner window.
    EXPECT_EQ(g_PasswordCalls[0].owner, nullptr);
    EXPECT_EQ(g_PasswordCalls[0].reserved1, 0u);
    EXPECT_EQ(g_PasswordCalls[0].reserved2, 0u);
    EXPECT_EQ(GetModuleHandleA("MPR.DLL"), nullptr) << "freed again";
}

TEST_F(ScreensaverEntryTest, TestAndChangePasswordWithoutItsModuleStartAndShowNothing)
{
    g_PasswordCalls.clear();
    // A renderer is put within reach, so a missing report means that the switch did not start it
    // and not that it could not be found.
    SetValue(kAppPath, StandInIn("app"));
    for (const char* line : {"x.scr /t 5", "x.scr /T", "x.scr /a 7"}) {
        EXPECT_EQ(RunEntry(line), 0) << line;
        EXPECT_EQ(StartedRenderer(), std::nullopt) << line;
    }
    EXPECT_TRUE(Platform::RecordedMessageBoxes().empty());
    EXPECT_TRUE(g_PasswordCalls.empty());
}

// --- The built program ------------------------------------------------------------

TEST_F(ScreensaverEntryTest, TheBuiltProgramStartsTheRendererBesideIt)
{
    const std::string folder = StandInIn("installed");
    const fs::path program = Platform::NativePath(folder) / "Glimm Wyldra 3D Screensaver.scr";
    // The copy gives the program a path of its own in the renderer's folder.
    fs::copy_file(GLIMM_SCREENSAVER_PROGRAM, program);
    std::string line = "\"" + Platform::WindowsPath(program) + "\" /s";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // No working folder is given, so the program inherits the test's own, which is not the folder
    // that holds the renderer.
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << GetLastError();
    // The program ends only after its renderer has, so the report is complete once this returns.
    EXPECT_EQ(ChildProcessTest::FinishChild(process), 0u);
    const std::optional<Started> started = StartedRenderer();
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->commandLine, "\"" + folder + "\\" + kRenderer + "\"");
    EXPECT_TRUE(Platform::RecordedMessageBoxes().empty());
}

} // namespace
