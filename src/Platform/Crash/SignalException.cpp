/*
 * Translates a Linux signal into a Windows exception record and register context. DescribeSignal
 * converts the registers first, then picks the exception code from the signal and its si_code, and
 * last fills in the address and the access details. A signal code of zero or less marks a signal
 * that was sent, and its address and access kind are not used. Nonzero ContextFlags are the sign
 * that the registers are known, and later steps depend on it.
 */
#include "Platform/Crash/SignalException.h"

#include <array>
#include <csignal>
#include <ucontext.h>

namespace Platform::Crash {

namespace {

struct CodeOfSignal {
    int code;
    DWORD exceptionCode;
};

// x86 raises one divide error for a zero divisor and for an overflowing quotient;
// Linux reports both as FPE_INTDIV.
constexpr std::array kFloatingPointCodes{
    CodeOfSignal{FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},
    CodeOfSignal{FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
    CodeOfSignal{FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},
    CodeOfSignal{FPE_FLTOVF, EXCEPTION_FLT_OVERFLOW},
    CodeOfSignal{FPE_FLTUND, EXCEPTION_FLT_UNDERFLOW},
    CodeOfSignal{FPE_FLTRES, EXCEPTION_FLT_INEXACT_RESULT},
    CodeOfSignal{FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION},
};

DWORD FloatingPointCode(int code)
{
    for (const CodeOfSignal& entry : kFloatingPointCodes) {
        if (entry.code == code)
            return entry.exceptionCode;
    }
    // DescribeSignal passes 0 for a sent signal, which matches no entry in the table.
    return EXCEPTION_INT_DIVIDE_BY_ZERO; // sent rather than raised by the processor
}

DWORD ExceptionCodeOf(int signal, int code)
{
    switch (signal) {
    case SIGFPE:
        return FloatingPointCode(code);
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                        : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGABRT:
        return STATUS_FATAL_APP_EXIT;
    default:
        // Takes SIGSEGV, SIGBUS and every other signal not named above.
        return EXCEPTION_ACCESS_VIOLATION;
    }
}

#if defined(__x86_64__)

// The page-fault error code's bits: the access was a write, an instruction fetch.
constexpr greg_t kPageFaultTrap = 14;
constexpr greg_t kPageFaultWrite = 0x2;
constexpr greg_t kPageFaultFetch = 0x10;

// Reads the kind of access from the page-fault error code: 0x4 is a read, 0x6 has the write bit,
// 0x14 has the fetch bit.
ULONG_PTR AccessKind(const ucontext_t* userContext)
{
    // Other traps, such as a general protection fault, give the error code another meaning, so its
    // bits are not read and the access counts as a read.
    if (userContext == nullptr || userContext->uc_mcontext.gregs[REG_TRAPNO] != kPageFaultTrap)
        return EXCEPTION_READ_FAULT;
    const greg_t error = userContext->uc_mcontext.gregs[REG_ERR];
    if (error & kPageFaultFetch)
        return EXCEPTION_EXECUTE_FAULT;
    return error & kPageFaultWrite ? EXCEPTION_WRITE_FAULT : EXCEPTION_READ_FAULT;
}

#else

// These trap registers exist on x86 only, so elsewhere each access is reported as a read.
ULONG_PTR AccessKind(const ucontext_t*)
{
    return EXCEPTION_READ_FAULT;
}

#endif

} // namespace

CONTEXT ContextFromUserContext(const void* userContext)
{
    // Stays all zero, flags included, for a null pointer or another processor; callers test
    // ContextFlags to tell this from real registers.
    CONTEXT context{};
#if defined(__x86_64__)
    if (userContext == nullptr)
        return context;
    const greg_t* registers = static_cast<const ucontext_t*>(userContext)->uc_mcontext.gregs;
    const auto value = [registers](int index) { return static_cast<ULONG_PTR>(registers[index]); };
    context.ContextFlags = CONTEXT_FULL;
    context.Eax = value(REG_RAX);
    context.Ebx = value(REG_RBX);
    context.Ecx = value(REG_RCX);
    context.Edx = value(REG_RDX);
    context.Esi = value(REG_RSI);
    context.Edi = value(REG_RDI);
    context.Ebp = value(REG_RBP);
    context.Esp = value(REG_RSP);
    context.Eip = value(REG_RIP);
    context.EFlags = static_cast<DWORD>(value(REG_EFL));
    // CS, GS, FS and SS in that order, a 16-bit word each. DS and ES are not saved:
    // in 64-bit mode Linux leaves them null.
    const ULONG_PTR segments = value(REG_CSGSFS);
    // For example, 0x002B000000000033 gives CS 0x33, GS 0, FS 0 and SS 0x2B.
    constexpr unsigned kSegmentBits = 16;
    constexpr ULONG_PTR kSegmentMask = 0xFFFF;
    context.SegCs = static_cast<DWORD>(segments & kSegmentMask);
    context.SegGs = static_cast<DWORD>((segments >> kSegmentBits) & kSegmentMask);
    context.SegFs = static_cast<DWORD>((segments >> (2 * kSegmentBits)) & kSegmentMask);
    context.SegSs = static_cast<DWORD>((segments >> (3 * kSegmentBits)) & kSegmentMask);
    context.R8 = value(REG_R8);
    context.R9 = value(REG_R9);
    context.R10 = value(REG_R10);
    context.R11 = value(REG_R11);
    context.R12 = value(REG_R12);
    context.R13 = value(REG_R13);
    context.R14 = value(REG_R14);
    context.R15 = value(REG_R15);
#else
    (void)userContext;
#endif
    return context;
}

SignalException DescribeSignal(const SignalDescription& signal)
{
    SignalException exception{};
    const auto* userContext = static_cast<const ucontext_t*>(signal.userContext);
    exception.context = ContextFromUserContext(userContext);
    // A signal that raise() or kill() sent carries no fault: no address, no access.
    const bool fromProcessor = signal.code > 0;
    // For a sent signal, Linux keeps the sender's ids where the fault address would be, so the
    // value must not be taken for an address.
    const ULONG_PTR faultAddress = fromProcessor ? reinterpret_cast<ULONG_PTR>(signal.faultAddress) : 0;
    EXCEPTION_RECORD& record = exception.record;
    record.ExceptionCode = ExceptionCodeOf(signal.signal, fromProcessor ? signal.code : 0);
    // The saved instruction pointer is preferred. Without it, only SIGILL and SIGFPE can fall back
    // on the fault address; for SIGSEGV that is the data touched, so the exception address stays
    // null.
    if (exception.context.ContextFlags != 0)
        record.ExceptionAddress = reinterpret_cast<PVOID>(exception.context.Eip);
    else if (signal.signal == SIGILL || signal.signal == SIGFPE)
        record.ExceptionAddress = reinterpret_cast<PVOID>(faultAddress); // there the instruction's own
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        // An access violation carries two parameters, the kind of access and the address touched;
        // the other codes leave the count at 0.
        record.NumberParameters = 2;
        record.ExceptionInformation[0] = fromProcessor ? AccessKind(userContext) : EXCEPTION_READ_FAULT;
        record.ExceptionInformation[1] = faultAddress;
    }
    return exception;
}

} // namespace Platform::Crash
