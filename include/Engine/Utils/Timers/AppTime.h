// Clock reads that follow the debug-timer mode: normally they pass straight to the
// system; in debug-timer mode they count from the fixed local time
// 2022-08-01 01:35:25.000 by the frame timer's time, so a capture run sees the same
// clock on every machine.
#pragma once

#include "Platform/Win32/Time.h"

#include <cstdint>

void GetAppLocalTime(SYSTEMTIME* time);
SYSTEMTIME GetAppLocalTime();
// In debug-timer mode the same value as GetAppLocalTime.
void GetAppSystemTime(SYSTEMTIME* time);
// In debug-timer mode GetAppLocalTime as a file time.
void GetAppSystemTimeAsFileTime(FILETIME* time);
// Seconds since 1970, like the runtime's time function.
int64_t GetAppTime();
// Milliseconds of the multimedia clock; the frame timer's time x 1000 in debug-timer mode.
DWORD GetAppTickCount();
// In debug-timer mode milliseconds of the frame timer at a frequency of 1000.
BOOL GetAppPerformanceCounter(LARGE_INTEGER* value);
BOOL GetAppPerformanceFrequency(LARGE_INTEGER* value);

// 64-bit time units: seconds and milliseconds to 100-nanosecond units and back.
inline constexpr int64_t SecondsToFileTimeUnits(int64_t seconds)
{
    return seconds * 10000000;
}
inline constexpr int64_t MillisecondsToFileTimeUnits(int64_t milliseconds)
{
    return milliseconds * 10000;
}
inline constexpr int64_t FileTimeUnitsToSeconds(int64_t units)
{
    return units / 10000000;
}
inline constexpr uint64_t FileTimeToUnits(const FILETIME& time)
{
    return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}
inline constexpr FILETIME UnitsToFileTime(uint64_t units)
{
    return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}
