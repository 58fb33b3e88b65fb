// Tests that need a second process run this test program again as a child: the
// environment variable GLIMM_TEST_CHILD names the TestSupport::ChildProcessBody it
// runs instead of the tests. Children inherit the sandbox variables, so they share
// the parent's registry and kernel objects.
#pragma once

#include "Platform/Files/Paths.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Processes.h"

#include "support/ChildProcessBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ChildProcessTest {

// A variable the parent handed to the child; empty when absent.
inline std::string Setting(const std::string& variable)
{
    const char* value = std::getenv(variable.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

inline std::filesystem::path TestProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe");
}

// An environment block for CreateProcessA: this process's, less the variables named
// in `removed`, plus the child selector and the given variables. The test runner's
// shard selection stays with the parent.
inline std::string EnvironmentBlock(const std::string& name,
                                    const std::map<std::string, std::string>& variables,
                                    const std::vector<std::string>& removed = {})
{
    std::string block;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const bool isRemoved = std::any_of(removed.begin(), removed.end(), [&text](const std::string& variable) {
            return text.starts_with(variable + "=");
        });
        if (!text.starts_with("GLIMM_TEST_CHILD") && !text.starts_with("GTEST_SHARD_") &&
            !text.starts_with("GTEST_TOTAL_SHARDS") && !isRemoved)
            block += text + '\0';
    }
    block += "GLIMM_TEST_CHILD=" + name + '\0';
    for (const auto& [variable, value] : variables)
        block += variable + "=" + value + '\0';
    return block + '\0';
}

// Starts this test program (or the command line given) running the child body `name`.
inline PROCESS_INFORMATION StartChild(const std::string& name,
                                      const std::map<std::string, std::string>& variables = {},
                                      const std::string& commandLineOverride = "",
                                      const std::vector<std::string>& removedVariables = {})
{
    std::string commandLine = commandLineOverride.empty()
                                  ? "\"" + Platform::WindowsPath(TestProgram()) + "\" child:" + name
                                  : commandLineOverride;
    std::string environment = EnvironmentBlock(name, variables, removedVariables);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    EXPECT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                               nullptr, &startup, &info))
        << "error " << GetLastError();
    return info;
}

// Waits for the child to end and returns its exit code (0: its body passed).
inline DWORD FinishChild(PROCESS_INFORMATION& info, DWORD milliseconds = 60000)
{
    EXPECT_EQ(WaitForSingleObject(info.hProcess, milliseconds), WAIT_OBJECT_0);
    DWORD exitCode = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &exitCode));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return exitCode;
}

} // namespace ChildProcessTest
