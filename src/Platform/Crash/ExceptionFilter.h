// Structured exceptions as far as a crash handler needs them: the process's
// unhandled-exception filter and its error mode.
//
// Installing a filter catches the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) on an alternate signal stack. The first one runs the filter once, on the
// thread it struck, with an exception record and the interrupted registers; the
// handler first puts all five signals back to their default action, so a fault
// inside the filter ends the process instead of running the filter again. Whatever
// the filter answers, the process then ends by the signal's default action: quietly,
// as a program with SEM_NOGPFAULTERRORBOX ends on Windows.
//
// The filter runs where the crash left the process: a lock or the allocator may be
// held. A watchdog alarm (CrashWatchdog.h) ends the process if the filter does not
// finish; a modal dialog on the crashing thread stops it, since the user then decides.
#pragma once

#include "Platform/Types.h"

// Exception codes of the signals.
inline constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;    // SIGSEGV, SIGBUS
inline constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D; // SIGILL
inline constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096;    // SIGILL of a privileged one
inline constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;  // SIGFPE, by si_code
inline constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
inline constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
inline constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091;
inline constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093;
inline constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
inline constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095;
inline constexpr DWORD STATUS_FATAL_APP_EXIT = 0x40000015; // SIGABRT

inline constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;

// ExceptionInformation[0] of an access violation: what the access was. [1] is the
// address it touched.
inline constexpr ULONG_PTR EXCEPTION_READ_FAULT = 0;
inline constexpr ULONG_PTR EXCEPTION_WRITE_FAULT = 1;
inline constexpr ULONG_PTR EXCEPTION_EXECUTE_FAULT = 8;

// What a filter answers.
inline constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
inline constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
inline constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord; // a nested exception; always null here
    PVOID ExceptionAddress;            // the faulting instruction
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
using PEXCEPTION_RECORD = EXCEPTION_RECORD*;

// Which register groups of a CONTEXT are filled.
inline constexpr DWORD CONTEXT_i386 = 0x00010000;
inline constexpr DWORD CONTEXT_CONTROL = CONTEXT_i386 | 0x1;  // Ebp, Eip, SegCs, EFlags, Esp, SegSs
inline constexpr DWORD CONTEXT_INTEGER = CONTEXT_i386 | 0x2;  // Edi, Esi, Ebx, Edx, Ecx, Eax
inline constexpr DWORD CONTEXT_SEGMENTS = CONTEXT_i386 | 0x4; // SegGs, SegFs, SegEs, SegDs
inline constexpr DWORD CONTEXT_FULL = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS;

// The interrupted registers under their x86 names, each as wide as the host's
// register (Eax holds all of RAX on x86-64). R8 to R15, which x86 lacks, follow.
// On a host that is not x86-64 only ContextFlags (0) is set.
struct CONTEXT {
    DWORD ContextFlags;
    DWORD SegGs;
    DWORD SegFs;
    DWORD SegEs;
    DWORD SegDs;
    ULONG_PTR Edi;
    ULONG_PTR Esi;
    ULONG_PTR Ebx;
    ULONG_PTR Edx;
    ULONG_PTR Ecx;
    ULONG_PTR Eax;
    ULONG_PTR Ebp;
    ULONG_PTR Eip;
    DWORD SegCs;
    DWORD EFlags;
    ULONG_PTR Esp;
    DWORD SegSs;
    ULONG_PTR R8;
    ULONG_PTR R9;
    ULONG_PTR R10;
    ULONG_PTR R11;
    ULONG_PTR R12;
    ULONG_PTR R13;
    ULONG_PTR R14;
    ULONG_PTR R15;
};
using PCONTEXT = CONTEXT*;

struct EXCEPTION_POINTERS {
    PEXCEPTION_RECORD ExceptionRecord;
    PCONTEXT ContextRecord;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;
using LPEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* ExceptionInfo);
using PTOP_LEVEL_EXCEPTION_FILTER = LPTOP_LEVEL_EXCEPTION_FILTER;

// Returns the previous filter (null for none). The first filter installs the signal
// handlers; null removes them again, giving back what the signals did before.
LPTOP_LEVEL_EXCEPTION_FILTER
SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER lpTopLevelExceptionFilter);

// The error mode is kept and reported; the process never shows an error box of its
// own, whatever the mode.
inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
inline constexpr UINT SEM_NOALIGNMENTFAULTEXCEPT = 0x0004;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

// Sets the mode and returns the previous one.
UINT SetErrorMode(UINT uMode);
UINT GetErrorMode();
