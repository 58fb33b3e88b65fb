// Processes: CreateProcessA over posix_spawn, process handles the wait functions
// accept, and the exit codes of the processes this process started.
//
// The started program sees its exact command line in the environment variable
// GLIMM_COMMAND_LINE (what GetCommandLineA gives there); its argv holds the resolved
// program path followed by the arguments split as Windows splits them.
#pragma once

#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/Threads.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Types.h"

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;
using STARTUPINFO = STARTUPINFOA;
using LPSTARTUPINFO = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;


// The program comes from lpApplicationName, else from the command line: a quoted
// name, or for an unquoted one the shortest blank-separated prefix that names a
// file (".exe" tried first when the name has no extension). A name without a folder
// is looked for in the current folder, the system folders and PATH. Paths are
// Windows paths (NativePath). lpEnvironment is an ANSI block ("A=1\0B=2\0\0").
// lpCurrentDirectory sets the working folder. Handles are never inherited;
// creation flags and the start-up information are accepted and ignored.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);

// The name without the A suffix, as code built for ANSI writes it.
inline BOOL CreateProcess(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                          LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                          LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                          LPPROCESS_INFORMATION processInformation)
{
    return CreateProcessA(applicationName, commandLine, processAttributes, threadAttributes, inheritHandles,
                          creationFlags, environment, currentDirectory, startupInfo, processInformation);
}

// Only processes of the same session (see ProcessesSession.h) open; another id
// fails with ERROR_INVALID_PARAMETER.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// Ends the process at once (SIGKILL); its exit code is uExitCode.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// STILL_ACTIVE while it runs. For a process this one did not start, the code is
// known only when this process terminated it; otherwise 0.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
[[noreturn]] void ExitProcess(UINT uExitCode);
