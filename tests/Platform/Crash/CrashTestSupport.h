// Crashing children for the crash-handling tests: ways to crash, the filter's
// record of each call (a line per call, written with plain system calls because the
// filter may run on a small signal stack), and the parent's view of how the child
// ended.
#pragma once

#include "Platform/Crash/ExceptionFilter.h"
#include "Platform/Files/Paths.h"
#include "Platform/Kernel/Threads.h"

#include "../ChildProcessHelper.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace CrashTest {

// What a child passes back: the exit code a shell reports for a process a signal
// ended.
constexpr DWORD kSignalExitBase = 128;

inline DWORD EndedBy(int signal)
{
    return kSignalExitBase + static_cast<DWORD>(signal);
}

// One page the process may not touch.
inline void* NoAccessPage()
{
    static void* page = mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return page;
}

// A crashed child leaves no core file behind, whatever the machine's setting.
inline void NoCoreFile()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// Appends one line to the file GLIMM_TEST_OUTPUT names.
inline void AppendLine(const char* line)
{
    const int file = open(std::getenv("GLIMM_TEST_OUTPUT"), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    [[maybe_unused]] const ssize_t written = write(file, line, std::strlen(line));
    close(file);
}

struct ChildEnd {
    DWORD exitCode = 0;
    std::vector<std::string> lines; // what the child's filter recorded
    double seconds = 0;             // from start to end
};

// Starts the child body with the variables (and the output file) and waits for it.
inline ChildEnd RunChild(const std::string& body, std::map<std::string, std::string> variables,
                         const TestSupport::TempDir& folder)
{
    const auto output = folder.Path() / "filter.txt";
    variables["GLIMM_TEST_OUTPUT"] = output.string();
    // The filter runs inside the signal handler and allocates, as the program's does;
    // the thread sanitizer would end the child for that before the crash ends it.
    variables["TSAN_OPTIONS"] = ChildProcessTest::Setting("TSAN_OPTIONS") + " report_signal_unsafe=0";
    const auto start = std::chrono::steady_clock::now();
    PROCESS_INFORMATION child = ChildProcessTest::StartChild(body, variables, "", {"TSAN_OPTIONS"});
    ChildEnd end;
    end.exitCode = ChildProcessTest::FinishChild(child);
    end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::istringstream text(TestSupport::ReadFile(output));
    for (std::string line; std::getline(text, line);)
        end.lines.push_back(line);
    return end;
}

} // namespace CrashTest
