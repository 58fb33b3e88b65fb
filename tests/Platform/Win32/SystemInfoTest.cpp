/*
 * Checks that programs see themselves as 32-bit processes on an Intel processor, whatever the host
 * is. On a 64-bit host the native query and the WOW64 query reveal the difference; on a 32-bit
 * host both views agree. The same functions must also be found by name in kernel32, as programs
 * look them up at run time.
 */
#include "Platform/Win32/SystemInfo.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Kernel/Modules.h"

#include <gtest/gtest.h>

namespace {

// The pointer size of the test build decides which answers are expected.
constexpr bool kHost64 = sizeof(void*) == 8;

TEST(SystemInfo, ThirtyTwoBitProcessViewAndNativeView)
{
    SYSTEM_INFO process{};
    SYSTEM_INFO native{};
    GetSystemInfo(&process);
    GetNativeSystemInfo(&native);
    EXPECT_EQ(process.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
    EXPECT_GE(process.dwNumberOfProcessors, 1u);
    // Only the architecture differs between the views, not the processor count.
    EXPECT_EQ(process.dwNumberOfProcessors, native.dwNumberOfProcessors);
    EXPECT_EQ(process.dwAllocationGranularity, 0x10000u);
    EXPECT_GT(process.dwPageSize, 0u);
    if (kHost64)
        EXPECT_NE(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
    else
        EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
}

TEST(SystemInfo, ProcessesRunUnderWow64OnA64BitHost)
{
    BOOL wow64 = -1;
    // -1 is the pseudo handle of the current process, the value GetCurrentProcess returns.
    EXPECT_TRUE(IsWow64Process(reinterpret_cast<HANDLE>(intptr_t{-1}), &wow64));
    EXPECT_EQ(wow64, kHost64 ? TRUE : FALSE);
    EXPECT_FALSE(IsWow64Process(nullptr, &wow64));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(SystemInfo, Kernel32ExportsTheFunctionsByName)
{
    HMODULE kernel32 = GetModuleHandleA("kernel32");
    ASSERT_NE(kernel32, nullptr);
    for (const char* name : {"GetNativeSystemInfo", "GetSystemInfo", "IsWow64Process"})
        EXPECT_NE(GetProcAddress(kernel32, name), nullptr) << name;
    // The lookup carries no type, so the signature in the cast has to match the function.
    auto* isWow64 = reinterpret_cast<BOOL (*)(HANDLE, PBOOL)>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "IsWow64Process")));
    BOOL wow64 = -1;
    EXPECT_TRUE(isWow64(reinterpret_cast<HANDLE>(intptr_t{-1}), &wow64));
    EXPECT_EQ(wow64, kHost64 ? TRUE : FALSE);
}

} // namespace
