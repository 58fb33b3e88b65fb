// System clocks: the multimedia and tick clocks, the performance counter, Sleep, and
// the calendar time as SYSTEMTIME and FILETIME.
//
// The millisecond clocks and the performance counter run on the monotonic clock; the
// calendar functions on the real-time clock. Every function here reads the test clock
// instead while it is enabled (Platform/TestClock.h), and Sleep then advances it.
#pragma once

#include "Platform/Files/FileTime.h"
#include "Platform/Types.h"

#include <ctime>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1 = January
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
using PSYSTEMTIME = SYSTEMTIME*;

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

using MMRESULT = UINT;
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

// Milliseconds since an arbitrary start, wrapping after 2^32 ms like the originals.
DWORD timeGetTime();
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// Reports periods 1 to 1,000,000 ms. TIMERR_NOCANDO for a null pointer or a size
// other than sizeof(TIMECAPS).
MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc);
// Linux timers need no resolution change: the calls only check the period and keep
// count, so that every timeEndPeriod must match an earlier timeBeginPeriod of the same
// period (TIMERR_NOCANDO otherwise, and for a period outside the capabilities).
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);

// The counter runs at 10 MHz (100-nanosecond counts), on the real and the test clock.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// Under the test clock Sleep returns at once and advances the clock by the amount.
// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD dwMilliseconds);

void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// FALSE with ERROR_INVALID_PARAMETER for a field out of range (years 1601 to 30827);
// wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// FALSE with ERROR_INVALID_PARAMETER for a file time of 2^63 or more; fills wDayOfWeek.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);

// The runtime library's calendar functions as the system calls them, on the same
// clocks: code above the layer calls these, never the C library's directly.
namespace crt {
// Seconds since 1970-01-01 UTC; also stored through `timer` when it is not null.
time_t time(time_t* timer);
// Converts a local calendar time to seconds since 1970 and normalises the fields
// (tm_wday and tm_yday set). Under the test clock local time is the test clock's
// zone, which has no daylight saving time. -1 when the time cannot be represented.
time_t mktime(std::tm* localTime);
} // namespace crt
