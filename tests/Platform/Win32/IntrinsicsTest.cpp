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
    EXPECT_EQ(crt::__rdtsc() - start, DWORD64{crt::kDefaultCpuMHz} * 50000);

    setenv("GLIMM_CPU_MHZ", "1800", 1);
    const DWORD64 configured = crt::__rdtsc();
    Sleep(1);
    EXPECT_EQ(crt::__rdtsc() - configured, 1800u * 1000);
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
