/*
 * Turns a MiniDumpWriteDump call into a DumpRequest, has BuildMiniDump make the bytes from it and
 * passes them to WriteFile. The arguments are checked before anything is built, so a refused call
 * leaves the file untouched. Each refusal here sets the last error and returns FALSE.
 */
#include "Platform/Crash/MiniDump.h"

#include "Platform/Crash/MiniDumpWriter.h"
#include "Platform/Crash/SignalException.h"
#include "Platform/Files/CreateFile.h"
#include "Platform/Kernel/CurrentProcess.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Kernel/Threads.h"
#include "Platform/Win32/LastError.h"

#include <new>
#include <optional>
#include <ucontext.h>

namespace {

// The calling thread as it is now, for a dump without an exception.
CONTEXT CurrentContext()
{
    ucontext_t now{};
    // If the registers cannot be read, the dump still goes ahead with a zeroed context, whose
    // ContextFlags mark no group as filled.
    if (getcontext(&now) != 0)
        return CONTEXT{};
    return Platform::Crash::ContextFromUserContext(&now);
}

// Empty means a malformed exception argument; a null one is valid and selects the calling thread.
std::optional<Platform::MiniDump::DumpRequest> RequestOf(const MINIDUMP_EXCEPTION_INFORMATION* exception)
{
    Platform::MiniDump::DumpRequest request;
    if (exception == nullptr) {
        request.threadId = GetCurrentThreadId();
        request.context = CurrentContext();
        return request;
    }
    const EXCEPTION_POINTERS* pointers = exception->ExceptionPointers;
    if (pointers == nullptr || pointers->ExceptionRecord == nullptr || pointers->ContextRecord == nullptr)
        return std::nullopt;
    request.threadId = exception->ThreadId;
    // The registers are copied, but the record is passed on as a pointer, so the caller's record
    // must stay alive until the dump is built.
    request.context = *pointers->ContextRecord;
    request.exception = pointers->ExceptionRecord;
    return request;
}

} // namespace

BOOL MiniDumpWriteDump(HANDLE hProcess, DWORD ProcessId, HANDLE hFile, MINIDUMP_TYPE DumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION ExceptionParam,
                       PMINIDUMP_USER_STREAM_INFORMATION UserStreamParam,
                       PMINIDUMP_CALLBACK_INFORMATION CallbackParam)
{
    if (hProcess != GetCurrentProcess() || ProcessId != GetCurrentProcessId() || DumpType != MiniDumpNormal ||
        UserStreamParam != nullptr || CallbackParam != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::optional<Platform::MiniDump::DumpRequest> request = RequestOf(ExceptionParam);
    if (!request) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Running out of memory while building becomes an error code, so bad_alloc does not reach a
    // caller that expects BOOL.
    try {
        const std::vector<BYTE> dump = Platform::MiniDump::BuildMiniDump(*request);
        DWORD written = 0;
        return WriteFile(hFile, dump.data(), static_cast<DWORD>(dump.size()), &written, nullptr);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

namespace Platform::DbgHelp {

bool RegisterDbgHelpModule()
{
    // The result is always true; it exists so that the header's inline constant can run this call
    // as its initializer.
    RegisterModule("dbghelp", {{"MiniDumpWriteDump", ExportedFunction(&MiniDumpWriteDump)}});
    return true;
}

} // namespace Platform::DbgHelp
