/*
 * Checks the Windows clocks, the timer period calls and the calendar conversions. While a Scope is
 * alive the test clock replaces the system clocks: Sleep and Advance move it, and every clock read
 * is derived from that one position, so the results are exact. The system clock tests run without
 * a Scope and can only check bounds. The conversion tests use no clock at all, just fixed dates
 * and their counts of 100-nanosecond units since 1601.
 */
#include "Platform/Win32/Time.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/TestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Platform::TestClock::Scope;

// Joins the two halves into one number of 100 ns units. The high half is widened before the shift,
// as shifting a 32-bit value by 32 is undefined.
ULONGLONG Units(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Inverse of Units; the first cast keeps the low 32 bits.
FILETIME FromUnits(ULONGLONG units)
{
    return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// Compares field by field, so a failure names the field that differs.
void ExpectSameTime(const SYSTEMTIME& actual, const SYSTEMTIME& expected)
{
    EXPECT_EQ(actual.wYear, expected.wYear);
    EXPECT_EQ(actual.wMonth, expected.wMonth);
    EXPECT_EQ(actual.wDayOfWeek, expected.wDayOfWeek);
    EXPECT_EQ(actual.wDay, expected.wDay);
    EXPECT_EQ(actual.wHour, expected.wHour);
    EXPECT_EQ(actual.wMinute, expected.wMinute);
    EXPECT_EQ(actual.wSecond, expected.wSecond);
    EXPECT_EQ(actual.wMilliseconds, expected.wMilliseconds);
}

LONGLONG Counter()
{
    LARGE_INTEGER value{};
    EXPECT_TRUE(QueryPerformanceCounter(&value));
    return value.QuadPart;
}

// --- Test clock -------------------------------------------------------------------

TEST(TestClock, SleepReturnsAtOnceAndAdvancesEveryClock)
{
    // The argument is the starting value of the millisecond clocks.
    Scope clock(1000);
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    const LONGLONG counterBefore = Counter();
    FILETIME fileTimeBefore{};
    GetSystemTimeAsFileTime(&fileTimeBefore);
    ASSERT_EQ(timeGetTime(), 1000u);

    const auto realStart = std::chrono::steady_clock::now();
    Sleep(500);
    // Half the requested sleep is the limit, so a Sleep that really waited 500 ms would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(250));

    EXPECT_EQ(timeGetTime(), 1500u);
    EXPECT_EQ(GetTickCount(), 1500u);
    EXPECT_EQ(GetTickCount64(), 1500u);
    // 500 ms are half a second, hence half the counter's frequency.
    EXPECT_EQ(Counter() - counterBefore, frequency.QuadPart / 2);
    FILETIME fileTimeAfter{};
    GetSystemTimeAsFileTime(&fileTimeAfter);
    // One millisecond is 10,000 file time units.
    EXPECT_EQ(Units(fileTimeAfter) - Units(fileTimeBefore), 500u * 10'000u);
}

TEST(TestClock, CounterAndMillisecondClocksAgreeAtSubMillisecondSteps)
{
    Scope clock(7);
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // The counter starts at the same point as the millisecond clocks: at 10,000,000 counts a
    // second, 7 ms are 70,000 counts.
    EXPECT_EQ(Counter(), 7 * frequency.QuadPart / 1000);

    Platform::TestClock::Advance(std::chrono::microseconds(1500));
    EXPECT_EQ(timeGetTime(), 8u); // whole milliseconds only
    // The clock stands at 8.5 ms. The counter shows the half that timeGetTime drops: 70,000 +
    // 15,000 = 85,000 counts.
    EXPECT_EQ(Counter(), 7 * frequency.QuadPart / 1000 + frequency.QuadPart * 1500 / 1'000'000);
    EXPECT_EQ(Platform::TestClock::Elapsed(), std::chrono::microseconds(1500));
}

TEST(TestClock, MillisecondClocksWrapAt32Bits)
{
    // The start lies 0x100 ms before the 32-bit wrap. Adding 0x200 gives 0x100000100, of which the
    // 32-bit clocks keep 0x100 and GetTickCount64 keeps everything.
    Scope clock(0xFFFFFF00u);
    Platform::TestClock::Advance(0x200);
    EXPECT_EQ(timeGetTime(), 0x100u);
    EXPECT_EQ(GetTickCount(), 0x100u);
    EXPECT_EQ(GetTickCount64(), 0x100000100ull);
    // The wrapped difference still measures the interval, as callers rely on.
    EXPECT_EQ(static_cast<DWORD>(timeGetTime() - 0xFFFFFF00u), 0x200u);
}

TEST(TestClock, FixedLocalTimeWithZoneOffset)
{
    // 01:35:25 local at UTC+02:00 is 23:35:25 UTC on the day before.
    Scope clock(0, Platform::TestClock::kDefaultLocalStart, 120);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    // SYSTEMTIME puts the day of the week before the day: month 8, weekday 1 (Monday), day 1.
    ExpectSameTime(local, {2022, 8, 1, 1, 1, 35, 25, 0});
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    // Going back two hours crosses midnight and the month, so the month, weekday and day all
    // change.
    ExpectSameTime(utc, {2022, 7, 0, 31, 23, 35, 25, 0});

    Sleep(1500);
    GetLocalTime(&local);
    ExpectSameTime(local, {2022, 8, 1, 1, 1, 35, 26, 500});

    // The test clock stands still between calls, so the two readings match exactly. No part below
    // a millisecond is lost either, as the clock stands at a whole 500 ms.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    GetSystemTime(&utc);
    FILETIME fromSystemTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &fromSystemTime));
    EXPECT_EQ(Units(now), Units(fromSystemTime));
}

TEST(TestClock, RuntimeCalendarFunctionsFollowIt)
{
    Scope clock(0, {2022, 8, 1, 1, 1, 35, 25, 0}, 120);
    EXPECT_EQ(crt::time(nullptr), 1659310525); // 2022-07-31 23:35:25 UTC

    // tm counts years from 1900 and months from 0, so 122 and 7 mean August 2022.
    std::tm local{};
    local.tm_year = 122;
    local.tm_mon = 7;
    local.tm_mday = 1;
    local.tm_hour = 1;
    local.tm_min = 35;
    local.tm_sec = 25 + 60; // normalised into the next minute
    local.tm_isdst = -1;
    EXPECT_EQ(crt::mktime(&local), 1659310525 + 60);
    // mktime also writes the normalised fields back: 85 seconds become one more minute and 25
    // seconds, and the weekday is filled in.
    EXPECT_EQ(local.tm_min, 36);
    EXPECT_EQ(local.tm_sec, 25);
    EXPECT_EQ(local.tm_wday, 1);

    Sleep(2999);
    time_t stored = 0;
    // 2.999 seconds have passed, but whole seconds are cut off, not rounded, so the time has moved
    // by 2.
    EXPECT_EQ(crt::time(&stored), 1659310527);
    EXPECT_EQ(stored, 1659310527);
}

TEST(TestClock, SleepsFromManyThreadsAllCount)
{
    // Under the test clock, sleeps in parallel threads add up instead of overlapping: 4 * 250 * 10
    // = 10,000 ms. A lost update between threads would leave the total short.
    Scope clock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i)
                Sleep(10);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(timeGetTime(), 4u * 250u * 10u);
}

TEST(TestClock, ScopeRestoresTheSystemClocks)
{
    const DWORD realBefore = timeGetTime();
    {
        Scope clock(5);
        EXPECT_TRUE(Platform::TestClock::IsEnabled());
        EXPECT_EQ(timeGetTime(), 5u);
    }
    EXPECT_FALSE(Platform::TestClock::IsEnabled());
    // The unsigned difference holds even if the real clock wraps in between; a minute is ample for
    // this test.
    EXPECT_LT(static_cast<DWORD>(timeGetTime() - realBefore), 60'000u);
    // Advancing a disabled clock does nothing, and a new Enable starts afresh.
    Platform::TestClock::Advance(100);
    // Had the earlier Advance been kept, this clock would start at 105.
    Scope again(5);
    EXPECT_EQ(timeGetTime(), 5u);
}

TEST(TestClock, RejectsInvalidStartsAndBackwardSteps)
{
    // 30 February is refused before the clock is switched on, so the system clocks stay in use.
    EXPECT_THROW(Platform::TestClock::Enable(0, {2022, 2, 0, 30, 0, 0, 0, 0}), std::invalid_argument);
    EXPECT_FALSE(Platform::TestClock::IsEnabled());
    Scope clock;
    // The test clock never runs backwards; even one nanosecond is refused.
    EXPECT_THROW(Platform::TestClock::Advance(std::chrono::nanoseconds(-1)), std::invalid_argument);
}

// --- System clocks ------------------------------------------------------------------

TEST(SystemClocks, MonotonicClocksRunWithRealTime)
{
    const DWORD tickBefore = timeGetTime();
    const LONGLONG counterBefore = Counter();
    Sleep(20);
    const DWORD ticks = timeGetTime() - tickBefore;
    const LONGLONG counts = Counter() - counterBefore;
    // The lower bound leaves one millisecond of slack below the 20 ms sleep. The upper bound is
    // wide because a busy machine may wake the thread late.
    EXPECT_GE(ticks, 19u);
    EXPECT_LT(ticks, 10'000u);
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10'000'000);
    EXPECT_GE(counts, frequency.QuadPart * 19 / 1000);
}

TEST(SystemClocks, CalendarClocksAgreeWithEachOther)
{
    // GetSystemTime drops the part below a millisecond, so it comes first.
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    FILETIME asFileTime{};
    GetSystemTimeAsFileTime(&asFileTime);
    FILETIME fromSystemTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &fromSystemTime));
    const LONGLONG apart = static_cast<LONGLONG>(Units(asFileTime) - Units(fromSystemTime));
    // The file time was read second, so it cannot be the earlier one; up to ten seconds may pass
    // between the two calls.
    EXPECT_GE(apart, 0);
    EXPECT_LT(apart, 10LL * 10'000'000);
    EXPECT_GE(utc.wYear, 2024);
    // Unix time starts in 1970 and file time in 1601. Subtracting the distance and dividing by
    // 10,000,000 units a second makes them comparable.
    EXPECT_NEAR(static_cast<double>(crt::time(nullptr)),
                static_cast<double>((Units(asFileTime) - 116'444'736'000'000'000ULL) / 10'000'000), 10.0);

    SYSTEMTIME local{};
    GetLocalTime(&local);
    FILETIME localAsFileTime{};
    // The local fields are converted as if they were UTC, so their distance from the real UTC time
    // is the zone offset.
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localAsFileTime));
    const LONGLONG zoneOffsetHours =
        (static_cast<LONGLONG>(Units(localAsFileTime) - Units(asFileTime)) / 10'000'000 + 1800) / 3600;
    EXPECT_LE(std::abs(zoneOffsetHours), 14);
}

TEST(SystemClocks, TimerPeriodsMustBeInRangeAndPaired)
{
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_GE(caps.wPeriodMax, 1000u);
    // A null pointer and a size one byte short are both refused.
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_NOCANDO);
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps - 1), TIMERR_NOCANDO);

    // Zero and one above the maximum lie just outside the supported range.
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(timeBeginPeriod(caps.wPeriodMax + 1), TIMERR_NOCANDO);
    EXPECT_EQ(timeEndPeriod(3), TIMERR_NOCANDO); // never begun
    // Begins of the same period are counted: two begins allow two ends, and the third end is
    // refused. A begin without its end would leave the period requested for later tests.
    EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOCANDO);
}

// --- Calendar conversions -----------------------------------------------------------

TEST(CalendarConversion, KnownDatesRoundTrip)
{
    // The dates cover the start of file time, the Unix epoch, a leap day in a century year, the
    // day after February in 2100, which has no leap day, and the end of the year 9999. Each is
    // converted both ways, so the weekday is checked as computed.
    const struct {
        SYSTEMTIME time;
        ULONGLONG units;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116'444'736'000'000'000ULL},
        {{2000, 2, 2, 29, 12, 34, 56, 789}, 125'963'012'967'890'000ULL},
        {{2022, 8, 1, 1, 1, 35, 25, 0}, 133'037'913'250'000'000ULL},
        {{2100, 3, 1, 1, 0, 0, 0, 0}, 157'520'160'000'000'000ULL},
        {{9999, 12, 5, 31, 23, 59, 59, 999}, 2'650'467'743'999'990'000ULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
        EXPECT_EQ(Units(ft), c.units);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        ExpectSameTime(back, c.time);
    }
}

TEST(CalendarConversion, SubMillisecondUnitsAreDroppedAndDayOfWeekIsIgnored)
{
    // 9,999 units are one short of a millisecond, so the milliseconds must stay 0.
    FILETIME ft = FromUnits(133'037'913'250'000'000ULL + 9'999);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wMilliseconds, 0);

    // 1 August 2022 was a Monday, not the 6 (Saturday) given here; the result is the same as for
    // the right weekday.
    SYSTEMTIME wrongWeekday{2022, 8, 6, 1, 1, 35, 25, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&wrongWeekday, &ft));
    EXPECT_EQ(Units(ft), 133'037'913'250'000'000ULL);
}

TEST(CalendarConversion, RejectsFieldsOutOfRange)
{
    // Each entry breaks one limit, mostly by a single step. 2001 is no leap year, and neither is
    // 1900, as a century year needs to be divisible by 400.
    const SYSTEMTIME invalid[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, {2022, 0, 0, 1, 0, 0, 0, 0},
        {2022, 13, 0, 1, 0, 0, 0, 0},  {2022, 1, 0, 0, 0, 0, 0, 0},  {2001, 2, 0, 29, 0, 0, 0, 0},
        {1900, 2, 0, 29, 0, 0, 0, 0},  {2022, 4, 0, 31, 0, 0, 0, 0}, {2022, 1, 0, 1, 24, 0, 0, 0},
        {2022, 1, 0, 1, 0, 60, 0, 0},  {2022, 1, 0, 1, 0, 0, 60, 0}, {2022, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const auto& st : invalid) {
        SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour
                                        << ":" << st.wMinute << ":" << st.wSecond << "." << st.wMilliseconds);
        FILETIME ft{0x1234, 0x5678};
        // Clearing the error first keeps the code of the previous entry from satisfying the check
        // below.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // 2000 is divisible by 400, so its 29 February is accepted.
    const SYSTEMTIME leapDay{2000, 2, 0, 29, 0, 0, 0, 0};
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&leapDay, &ft));
}

TEST(CalendarConversion, FileTimesWithTheTopBitSetAreRejected)
{
    // The high half's top bit makes the value negative when read as a signed 64-bit number.
    const FILETIME tooLarge{0, 0x80000000u};
    SYSTEMTIME st{};
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const FILETIME largest{0xFFFFFFFFu, 0x7FFFFFFFu};
    ASSERT_TRUE(FileTimeToSystemTime(&largest, &st));
    // The largest accepted file time falls in 30828, although SystemTimeToFileTime already refuses
    // 1 January of that year above; the two directions have different limits.
    EXPECT_EQ(st.wYear, 30828);
}

} // namespace
