// "DBGHELP.DLL" with MiniDumpWriteDump, which code takes by name through
// LoadLibraryA / GetProcAddress. Tests take the export away with
// Platform::UnregisterModuleExport for a system without it.
//
// The dump (MiniDumpFormat.h) holds the system information, the exception (thread,
// code, address, registers), the thread list (that thread with at most 64 KiB of its
// stack from its stack pointer up) and the module list (every file with an
// executable mapping in /proc/self/maps, named as GetModuleFileNameA names the
// program). It is built in memory and written with one WriteFile.
#pragma once

#include "Platform/Crash/ExceptionFilter.h"
#include "Platform/Types.h"

enum MINIDUMP_TYPE : DWORD {
    MiniDumpNormal = 0x00000000,
};

struct MINIDUMP_EXCEPTION_INFORMATION {
    DWORD ThreadId;
    PEXCEPTION_POINTERS ExceptionPointers;
    BOOL ClientPointers; // the pointers are the dumped process's: the same one here
};
using PMINIDUMP_EXCEPTION_INFORMATION = MINIDUMP_EXCEPTION_INFORMATION*;

// Extra streams and progress callbacks are not written; pass null.
struct MINIDUMP_USER_STREAM_INFORMATION;
struct MINIDUMP_CALLBACK_INFORMATION;
using PMINIDUMP_USER_STREAM_INFORMATION = MINIDUMP_USER_STREAM_INFORMATION*;
using PMINIDUMP_CALLBACK_INFORMATION = MINIDUMP_CALLBACK_INFORMATION*;

// Only this process (GetCurrentProcess(), GetCurrentProcessId()) and MiniDumpNormal:
// anything else fails with ERROR_NOT_SUPPORTED, as do user streams and callbacks.
// Without ExceptionParam the thread list holds the calling thread as it is now and
// there is no exception stream. A failed write leaves WriteFile's error.
BOOL MiniDumpWriteDump(HANDLE hProcess, DWORD ProcessId, HANDLE hFile, MINIDUMP_TYPE DumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION ExceptionParam,
                       PMINIDUMP_USER_STREAM_INFORMATION UserStreamParam,
                       PMINIDUMP_CALLBACK_INFORMATION CallbackParam);

using PFN_MiniDumpWriteDump = BOOL (*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                       PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

namespace Platform::DbgHelp {

// Registers "dbghelp.dll" with its export (again, after a test took it away). Runs
// once before the entry of every program that includes this header.
bool RegisterDbgHelpModule();
inline const bool kDbgHelpModuleRegistered = RegisterDbgHelpModule();

} // namespace Platform::DbgHelp
