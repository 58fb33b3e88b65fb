// The crash written into the program log: where and what, the words on the stack
// above the stack pointer, and the registers. Registers and addresses are as wide as
// the host's; the stack is shown as 32-bit words.
#include "ExceptionLogFilter.h"

#include "CrashReportFilter.h"
#include "Engine/D3DApplication/D3DAppErrors.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Kernel/Threads.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr size_t kStackLines = 40;
constexpr size_t kWordsPerLine = 10;
// "0x%08x " is 11 characters; the line's "\n" and zero follow.
constexpr size_t kWordTextLength = 11;

// The words lie in frames the address sanitizer knows nothing of (or in its red
// zones): they are read as plain memory.
[[gnu::no_sanitize_address]] DWORD ReadStackWord(ULONG_PTR address)
{
    return *reinterpret_cast<const volatile DWORD*>(address);
}

// How many words from the stack pointer up lie on the thread's stack: reading on
// past its upper end would fault again inside the filter.
size_t StackWordCount(ULONG_PTR stackPointer)
{
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    if (stackPointer < low || stackPointer >= high)
        return 0;
    const size_t available = (high - stackPointer) / sizeof(DWORD);
    return available < kStackLines * kWordsPerLine ? available : kStackLines * kWordsPerLine;
}

void LogStack(ULONG_PTR stackPointer)
{
    LogPrintf("Stack:\n");
    const size_t count = StackWordCount(stackPointer);
    for (size_t first = 0; first < count; first += kWordsPerLine) {
        char line[kWordsPerLine * kWordTextLength + 2];
        size_t length = 0;
        for (size_t word = first; word < count && word < first + kWordsPerLine; ++word) {
            const DWORD value = ReadStackWord(stackPointer + word * sizeof(DWORD));
            length += static_cast<size_t>(
                std::snprintf(line + length, sizeof line - length, "0x%08x ", static_cast<unsigned>(value)));
        }
        std::snprintf(line + length, sizeof line - length, "\n");
        LogPrintf("%s", line);
    }
    LogPrintf("\n");
}

void LogRegisters(const CONTEXT& context)
{
    LogPrintf("Registers: \n");
    LogPrintf("EAX: 0x%" PRIxPTR "\tEBX: 0x%" PRIxPTR "\tECX: 0x%" PRIxPTR "\tEDX: 0x%" PRIxPTR "\n",
              context.Eax, context.Ebx, context.Ecx, context.Edx);
    LogPrintf("EDI: 0x%" PRIxPTR "\tESI: 0x%" PRIxPTR "\tEBP: 0x%" PRIxPTR "\tEIP: 0x%" PRIxPTR
              "\tESP: 0x%" PRIxPTR "\n",
              context.Edi, context.Esi, context.Ebp, context.Eip, context.Esp);
    LogPrintf("SegCS: 0x%x\tSegDS: 0x%x\tFlags: 0x%x\n", static_cast<unsigned>(context.SegCs),
              static_cast<unsigned>(context.SegDs), static_cast<unsigned>(context.EFlags));
}

} // namespace

LONG ExceptionLogFilter(EXCEPTION_POINTERS* exception)
{
    MarkCrashedProcess();
    GetProgramLog().SetLineLimit(CLogFile::kUnlimited);
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    LogPrintf("Exception Address: <0x%" PRIxPTR ">\n", reinterpret_cast<uintptr_t>(record.ExceptionAddress));
    LogPrintf("Exception Code: %x\n", static_cast<unsigned>(record.ExceptionCode));
    LogStack(exception->ContextRecord->Esp);
    LogRegisters(*exception->ContextRecord);
    if (const CrashReportCallback callback = GetPostCrashCallback())
        callback();
    return EXCEPTION_EXECUTE_HANDLER;
}
