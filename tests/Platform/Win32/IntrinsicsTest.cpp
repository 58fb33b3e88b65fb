/*
 * Checks the time stamp counter against the test clock and the real clock, and the processor query
 * against scripted and host answers. Under the test clock a Sleep moves time by an exact amount,
 * so cycle counts can be compared for equality.
 */
#include "Platform/Win32/Intrinsics.h"
#include "Platform/Win32/TestClock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Intrinsics, TimeStampCounterRunsAtTheNominalClockOfThePerformanceCounter)
{
    Platform::TestClock::Scope clock;
    const DWORD64 start = crt::__rdtsc();
    EXPECT_EQ(crt::__rdtsc(), start);
    Sleep(50);
    // A rate in MHz is cycles per microsecond, so 50 ms count as MHz * 50000.
    EXPECT_EQ(crt::__rdtsc() - start, DWORD64{crt::kDefaultCpuMHz} * 50000);

    setenv("GLIMM_CPU_MHZ", "1800", 1);
    // The start value is read after the variable is set, so both ends of the difference use the
    // same rate.
    const DWORD64 configured = crt::__rdtsc();
    Sleep(1);
    EXPECT_EQ(crt::__rdtsc() - configured, 1800u * 1000);
    // A value that is not a number falls back to the default rate.
    setenv("GLIMM_CPU_MHZ", "fast", 1);
    const DWORD64 fallback = crt::__rdtsc();
    Sleep(1);
    EXPECT_EQ(crt::__rdtsc() - fallback, DWORD64{crt::kDefaultCpuMHz} * 1000);
    unsetenv("GLIMM_CPU_MHZ");
}

TEST(Intrinsics, TimeStampCounterAdvancesOnTheRealClock)
{
    const DWORD64 start = crt::__rdtsc();
    Sleep(5);
    EXPECT_GE(crt::__rdtsc() - start, DWORD64{crt::kDefaultCpuMHz} * 5000);
}

} // namespace

namespace {

TEST(Intrinsics, CpuidAnswersScriptedLeavesAndZeroForTheRest)
{
    Platform::Cpuid::Script(
        {{0, {1, 0x756E6547, 0x6C65746E, 0x49656E69}}, {1, {0x306C3, 0, 0x201, 0x10000001}}});
    // Starting from -1 shows that unscripted leaves really write zeros.
    int registers[4] = {-1, -1, -1, -1};
    crt::__cpuid(registers, 1);
    EXPECT_EQ(registers[0], 0x306C3);
    EXPECT_EQ(registers[2], 0x201);
    EXPECT_EQ(registers[3], 0x10000001);
    crt::__cpuid(registers, static_cast<int>(0x80000000u));
    EXPECT_EQ(registers[0], 0);
    EXPECT_EQ(registers[1], 0);
    Platform::Cpuid::Reset();

#if defined(__i386__) || defined(__x86_64__)
    // The host's own processor: leaf 0 names at least leaf 1 and a vendor.
    crt::__cpuid(registers, 0);
    EXPECT_GE(registers[0], 1);
    EXPECT_NE(registers[1], 0);
#endif
}

} // namespace
