/*
 * Launches real /bin/sh commands through LaunchProcess, as a process and through the shell, and
 * checks that each one ran by polling for a marker file it creates in a temporary folder. The
 * ScreenSaverIsSecure registry value decides whether the eCreateProcess export of ExecDLL.dll is
 * asked first. A fake export records its arguments in g_ExecCall and returns the result the test
 * has put there.
 */
#include "Engine/Utils/System/LaunchProcess.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Kernel/Modules.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Waits up to ten seconds for a started program to leave its mark.
bool AppearsSoon(const std::filesystem::path& file)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (std::filesystem::exists(file))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A command line for /bin/sh that creates file.
std::string Touch(const std::filesystem::path& file)
{
    // The process route expects the program's own name first, here sh. The shell route takes
    // parameters alone, so the test below leaves it out.
    return "sh -c \"echo started > '" + file.string() + "'\"";
}

struct ExecCall {
    std::string program;
    std::string commandLine;
    // Stays -1 until the fake is called, which tells "not asked" from a call with 0 or 1.
    int useShell = -1;
    int result = 0;
};
// Global because the export is a plain function pointer and can carry no state.
ExecCall g_ExecCall;

int FakeExecCreateProcess(const char* program, const char* commandLine, int useShell)
{
    g_ExecCall.program = program;
    g_ExecCall.commandLine = commandLine;
    g_ExecCall.useShell = useShell;
    return g_ExecCall.result;
}

void SetSecure(const char* value)
{
    // ASSERT leaves just this helper, so the calling test goes on after a failure.
    ASSERT_EQ(
        WriteRegistryString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure", value, true),
        S_OK);
}

TEST(LaunchProcess, StartsTheProgramAsAProcessOrThroughTheShell)
{
    TestSupport::TempDir dir;
    EXPECT_TRUE(LaunchProcess(Touch(dir.Path() / "process").c_str(), "/bin/sh", false));
    EXPECT_TRUE(AppearsSoon(dir.Path() / "process"));

    const std::string parameters = "-c \"echo started > '" + (dir.Path() / "shell").string() + "'\"";
    EXPECT_TRUE(LaunchProcess(parameters.c_str(), "/bin/sh", true));
    EXPECT_TRUE(AppearsSoon(dir.Path() / "shell"));
}

TEST(LaunchProcess, MissingProgramIsNotStarted)
{
    EXPECT_FALSE(LaunchProcess("", "C:\\Nowhere\\missing.exe", false));
    EXPECT_FALSE(LaunchProcess("", "C:\\Nowhere\\missing.exe", true));
}

TEST(LaunchProcess, SecureScreensaverAsksTheExecLibraryFirstAndFallsBack)
{
    TestSupport::TempDir dir;
    SetSecure("1");
    // No such library here: the process route runs.
    EXPECT_TRUE(LaunchProcess(Touch(dir.Path() / "absent").c_str(), "/bin/sh", false));
    EXPECT_TRUE(AppearsSoon(dir.Path() / "absent"));

    // Registered after the first launch, which needs the library to be absent.
    Platform::RegisterModule(
        "ExecDLL.dll", {{"eCreateProcess",
                         Platform::ExportedFunction(reinterpret_cast<void (*)()>(&FakeExecCreateProcess))}});
    g_ExecCall.result = 1;
    // A nonzero result from the library counts as started.
    EXPECT_TRUE(LaunchProcess("app /s", "C:\\Games\\app.exe", true));
    EXPECT_EQ(g_ExecCall.program, "C:\\Games\\app.exe");
    EXPECT_EQ(g_ExecCall.commandLine, "app /s");
    EXPECT_EQ(g_ExecCall.useShell, 1);

    // The library fails to start it: the fallback still does.
    g_ExecCall.result = 0;
    EXPECT_TRUE(LaunchProcess(Touch(dir.Path() / "fallback").c_str(), "/bin/sh", false));
    EXPECT_EQ(g_ExecCall.useShell, 0);
    EXPECT_TRUE(AppearsSoon(dir.Path() / "fallback"));

    // Not secure: the library is not asked.
    SetSecure("0");
    // Clears the earlier call, so that -1 below proves the library was not asked.
    g_ExecCall = {};
    EXPECT_TRUE(LaunchProcess(Touch(dir.Path() / "plain").c_str(), "/bin/sh", false));
    EXPECT_EQ(g_ExecCall.useShell, -1);
    EXPECT_TRUE(AppearsSoon(dir.Path() / "plain"));
}

} // namespace
