// The filter runs in the crashed process, on the crashing thread, with other threads
// possibly still running: it takes no lock, and builds its paths in fixed buffers.
#include "CrashReportFilter.h"

#include "Engine/D3DApplication/D3DAppErrors.h"
#include "Platform/Crash/MiniDump.h"
#include "Platform/Files/CreateFile.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Kernel/CurrentProcess.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Kernel/Threads.h"

#include <atomic>
#include <cstring>

namespace {

constexpr const char* kDbgHelpName = "DBGHELP.DLL";
constexpr const char* kWorkingFolder = ".\\";

// Set by MarkCrashedProcess and not cleared again here; atomic because other threads may ask while
// the filter runs.
std::atomic<bool> g_Crashed{false};

// Copies `tail` after the first `keep` characters of `buffer`; false when it does not fit.
bool ReplaceTail(char* buffer, size_t size, size_t keep, const char* tail)
{
    const size_t length = std::strlen(tail);
    // The extra one is for the closing zero: 248 characters kept plus the 12 of "minidump.dmp"
    // need 261 bytes, which MAX_PATH (260) refuses. The buffer is then left unchanged.
    if (keep + length + 1 > size)
        return false;
    std::memcpy(buffer + keep, tail, length + 1);
    return true;
}

// The library beside the program first, then wherever the search finds it. Never freed.
HMODULE LoadDbgHelp()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char* slash = length != 0 ? std::strrchr(path, '\\') : nullptr;
    // Everything up to the last backslash is kept: "C:\App\a.exe" keeps 7 characters and becomes
    // "C:\App\DBGHELP.DLL".
    if (slash != nullptr &&
        ReplaceTail(path, sizeof path, static_cast<size_t>(slash + 1 - path), kDbgHelpName)) {
        if (HMODULE module = LoadLibraryA(path))
            return module;
    }
    return LoadLibraryA(kDbgHelpName);
}

void WriteMiniDumpPath(char (&path)[MAX_PATH])
{
    const DWORD length = GetTempPathA(MAX_PATH, path);
    // GetTempPathA answers 0 on failure and the size it needs when the buffer is too small, so a
    // length of MAX_PATH or more means there is no usable path. Otherwise the path already ends in
    // a backslash and the name can follow directly.
    if (length == 0 || length >= MAX_PATH || !ReplaceTail(path, sizeof path, length, kMiniDumpFileName)) {
        path[0] = '\0';
        ReplaceTail(path, sizeof path, 0, kWorkingFolder);
        ReplaceTail(path, sizeof path, std::strlen(kWorkingFolder), kMiniDumpFileName);
    }
}

bool WriteMiniDump(EXCEPTION_POINTERS* exception)
{
    const HMODULE dbghelp = LoadDbgHelp();
    const auto writeDump =
        dbghelp != nullptr
            ? reinterpret_cast<PFN_MiniDumpWriteDump>(GetProcAddress(dbghelp, "MiniDumpWriteDump"))
            : nullptr;
    if (writeDump == nullptr)
        return false;
    char path[MAX_PATH];
    WriteMiniDumpPath(path);
    // CREATE_ALWAYS empties an earlier dump, so one file at most remains under this path.
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The filter runs on the crashing thread, so the current thread id is the one the exception
    // belongs to. FALSE says the exception pointers are addresses in this process.
    MINIDUMP_EXCEPTION_INFORMATION information{GetCurrentThreadId(), exception, FALSE};
    const BOOL written = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                   &information, nullptr, nullptr);
    CloseHandle(file);
    return written != FALSE;
}

} // namespace

std::string MiniDumpPath()
{
    // Built by the same function that WriteMiniDump uses, so both name the same file while the
    // temporary folder setting stays the same.
    char path[MAX_PATH];
    WriteMiniDumpPath(path);
    return path;
}

LONG CrashReportFilter(EXCEPTION_POINTERS* exception)
{
    // The mark comes first so that the callback already sees IsCrashedProcess() as true, and the
    // dump comes before the callback so that the callback can find the file. The callback runs
    // even when no dump was written.
    MarkCrashedProcess();
    const bool written = WriteMiniDump(exception);
    if (const CrashReportCallback callback = GetPostCrashCallback())
        callback();
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}

bool IsCrashedProcess()
{
    return g_Crashed.load();
}

void MarkCrashedProcess()
{
    g_Crashed.store(true);
}
