/*
 * Runs a chosen function in a second copy of this test binary and reports the outcome through its
 * exit code. Constructors fill a map from names to functions, the parent puts a name in the
 * environment and starts itself, and the child looks that name up. An unknown name yields 2.
 */
#include "support/ChildProcessBody.h"

#include "Platform/Kernel/Processes.h"
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace TestSupport {

namespace {

std::map<std::string, void (*)()>& Bodies()
{
    // Built on first use, so namespace-scope objects in other source files can register in
    // whatever order they are initialized.
    static std::map<std::string, void (*)()> bodies;
    return bodies;
}

// An assertion that fails outside any test is recorded as the program's own.
bool AnAssertionFailed()
{
    return testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed();
}

} // namespace

ChildProcessBody::ChildProcessBody(std::string name, void (*body)())
{
    Bodies().emplace(std::move(name), body);
}

std::optional<int> RunSelectedChildProcessBody()
{
    const char* selected = std::getenv("GLIMM_TEST_CHILD");
    if (selected == nullptr)
        return std::nullopt;
    const auto found = Bodies().find(selected);
    if (found == Bodies().end()) {
        std::fprintf(stderr, "no child process body is named \"%s\"\n", selected);
        return 2;
    }
    found->second();
    return AnAssertionFailed() ? 1 : 0;
}

DWORD RunChildProcessBody(const char* body, DWORD patienceMs)
{
    setenv("GLIMM_TEST_CHILD", body, 1);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // Quoted so that a program path containing spaces stays one argument.
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
    // Only the child just created needs the variable; left set, it would reach processes started
    // later too.
    unsetenv("GLIMM_TEST_CHILD");
    if (!started)
        return STILL_ACTIVE;
    DWORD exitCode = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, patienceMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return exitCode;
}

} // namespace TestSupport
