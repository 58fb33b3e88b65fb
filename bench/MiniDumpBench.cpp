// A crash dump of this program as the crash filter writes it: the file's size and
// the time from CreateFileA to the closed file.
#include "Platform/Crash/MiniDump.h"
#include "Platform/Crash/SignalException.h"
#include "Platform/Files/CreateFile.h"
#include "Platform/Files/Paths.h"
#include "Platform/Kernel/CurrentProcess.h"
#include "Platform/Kernel/Threads.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <ucontext.h>
#include <unistd.h>

namespace {

void BM_CrashMiniDump(benchmark::State& state)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("glimm-bench-" + std::to_string(getpid()) + ".dmp");
    const std::string windowsPath = Platform::WindowsPath(path);
    // An access violation at this moment's registers, as a crash hands them over.
    ucontext_t now{};
    getcontext(&now);
    CONTEXT context = Platform::Crash::ContextFromUserContext(&now);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.ExceptionAddress = reinterpret_cast<PVOID>(context.Eip);
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = EXCEPTION_WRITE_FAULT;
    EXCEPTION_POINTERS pointers{&record, &context};
    MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), &pointers, FALSE};

    for (auto _ : state) {
        const HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        const BOOL written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file,
                                               MiniDumpNormal, &exception, nullptr, nullptr);
        CloseHandle(file);
        if (!written) {
            state.SkipWithError("MiniDumpWriteDump failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_CrashMiniDump)->Unit(benchmark::kMillisecond);

} // namespace
