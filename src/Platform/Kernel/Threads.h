// Threads: CreateThread over std::thread, with a handle that the wait functions
// accept (signalled once the thread has returned).
#pragma once

#include "Platform/Kernel/Handles.h"
#include "Platform/Types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpThreadParameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
// The exit code of a thread or process that still runs.
inline constexpr DWORD STILL_ACTIVE = 259;

// dwStackSize is ignored. The thread id written to lpThreadId is the one that
// GetCurrentThreadId returns in the new thread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// Starts a thread created with CREATE_SUSPENDED; the previous suspend count (1, then 0).
DWORD ResumeThread(HANDLE hThread);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// The calling thread's stack: its lowest address and the address just above its
// upper end (0 and 0 when the thread library cannot tell). On a signal stack it is
// still the thread's own stack.
void GetCurrentThreadStackLimits(ULONG_PTR* LowLimit, ULONG_PTR* HighLimit);
