// How a signal becomes an exception record, and how the dump finds the process's
// modules and stacks, without crashing anything.
#include "Platform/Crash/MiniDumpImage.h"
#include "Platform/Crash/ProcessMappings.h"
#include "Platform/Crash/SignalException.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Platform::Crash::DescribeSignal;

TEST(SignalDescription, CodeFollowsTheSignalAndWhatRaisedIt)
{
    struct Case {
        int signal;
        int code;
        DWORD exceptionCode;
    };
    // SIGFPE and SIGILL are told apart by their code, while the SIGSEGV and SIGBUS rows all give
    // an access violation. SI_TKILL marks a signal sent by a thread, so it names no arithmetic
    // cause, and SIGFPE then counts as an integer division by zero.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, EXCEPTION_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_ACCERR, EXCEPTION_ACCESS_VIOLATION},
        {SIGBUS, BUS_ADRERR, EXCEPTION_ACCESS_VIOLATION},
        {SIGFPE, FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
        {SIGFPE, FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION},
        {SIGFPE, SI_TKILL, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {SIGILL, ILL_ILLOPN, EXCEPTION_ILLEGAL_INSTRUCTION},
        {SIGILL, ILL_PRVOPC, EXCEPTION_PRIV_INSTRUCTION},
        {SIGABRT, SI_TKILL, STATUS_FATAL_APP_EXIT},
    };
    // Any valid address will do, as this test compares the exception code alone.
    int page = 0;
    for (const Case& signal : cases) {
        const auto exception = DescribeSignal({signal.signal, signal.code, &page, nullptr});
        EXPECT_EQ(exception.record.ExceptionCode, signal.exceptionCode)
            << "signal " << signal.signal << ", code " << signal.code;
    }
}

// Both calls pass the same signal and address and differ only in the code, so the code alone
// decides whether the address is kept.
TEST(SignalDescription, SentSignalCarriesNoFaultAddress)
{
    int somewhere = 0;
    const auto fault = DescribeSignal({SIGSEGV, SEGV_MAPERR, &somewhere, nullptr});
    EXPECT_EQ(fault.record.NumberParameters, 2u);
    EXPECT_EQ(fault.record.ExceptionInformation[1], reinterpret_cast<ULONG_PTR>(&somewhere));
    // For kill() and raise() the kernel fills the sender's ids where a fault's address goes.
    const auto sent = DescribeSignal({SIGSEGV, SI_USER, &somewhere, nullptr});
    EXPECT_EQ(sent.record.ExceptionInformation[1], 0u);
    EXPECT_EQ(sent.record.ExceptionAddress, nullptr);
}

TEST(ProcessMappings, ModulesAreTheFilesMappedForExecutionWithTheirWholeExtent)
{
    const auto mappings = Platform::Crash::ParseMappings(
        "00400000-00401000 r--p 00000000 08:01 11 /opt/glimm/renderer\n"
        "00401000-00480000 r-xp 00001000 08:01 11 /opt/glimm/renderer\n"
        "00480000-00490000 rw-p 00080000 08:01 11 /opt/glimm/renderer\n"
        "00490000-004a0000 rw-p 00000000 00:00 0 \n"
        "7f0000000000-7f0000010000 r--p 00000000 08:01 12 /usr/share/fonts/a font.ttf\n"
        "7f0000010000-7f0000020000 r-xp 00000000 08:01 13 /usr/lib/libglimm.so\n"
        "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0 [stack]\n"
        "7ffd00100000-7ffd00102000 r-xp 00000000 00:00 0 [vdso]\n"
        "not a mapping line\n");
    // Nine lines go in and eight come out: the last one does not parse and is skipped without
    // spoiling the rest.
    ASSERT_EQ(mappings.size(), 8u);
    // The path is the whole rest of the line, so a space in a file name does not cut it short.
    EXPECT_EQ(mappings[4].path, "/usr/share/fonts/a font.ttf");

    const auto modules = Platform::Crash::ExecutableModules(mappings);
    ASSERT_EQ(modules.size(), 2u) << "neither data files, anonymous memory nor [vdso]";
    EXPECT_EQ(modules[0].path, "/opt/glimm/renderer");
    EXPECT_EQ(modules[0].base, 0x400000u);
    // The three mappings of the file run from 0x400000 to 0x490000, which makes 0x90000, although
    // only the middle one is executable. The anonymous memory right behind them is not counted.
    EXPECT_EQ(modules[0].size, 0x90000u);
    EXPECT_EQ(modules[1].path, "/usr/lib/libglimm.so");

    // The address lies in the [stack] mapping, whose end is returned. That end is exclusive: asked
    // for itself it belongs to no mapping, and the answer is 0.
    EXPECT_EQ(Platform::Crash::EndOfMappingAt(mappings, 0x7ffd00000100), 0x7ffd00021000u);
    EXPECT_EQ(Platform::Crash::EndOfMappingAt(mappings, 0x7ffd00021000), 0u);
}

TEST(MiniDumpStrings, Utf8BecomesUtf16)
{
    using Platform::MiniDump::Utf16FromUtf8;
    EXPECT_EQ(Utf16FromUtf8("C:\\a.exe"), u"C:\\a.exe");
    // Two bytes make one unit: 0xC3 gives 3 << 6 = 0xC0, and 0xA9 adds 0x29, together 0xE9.
    EXPECT_EQ(Utf16FromUtf8("caf\xC3\xA9"), u"caf\u00E9");
    // 0x1F332 less 0x10000 is 0xF332; its upper ten bits give 0xD83C and its lower ten 0xDF32.
    EXPECT_EQ(Utf16FromUtf8("\xF0\x9F\x8C\xB2"), u"\U0001F332") << "beyond 16 bits: a surrogate pair";
    // 0xFF can start no sequence and the final 0xC3 lacks its second byte. Each becomes one
    // replacement character, and the z between them survives.
    EXPECT_EQ(Utf16FromUtf8("a\xFFz\xC3"), u"a\uFFFDz\uFFFD") << "bytes that do not decode";
    // Decoded carelessly, these two bytes would give "/" (0x2F), which has a one-byte form. Each
    // byte is replaced on its own instead.
    EXPECT_EQ(Utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD") << "an overlong form";
}

} // namespace
