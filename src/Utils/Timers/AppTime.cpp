/*
 * Supplies the program's clock functions, each with two sources. In normal mode they forward to
 * the system clock. In debug-timer mode they derive the result from the global frame timer, for
 * dates added to a fixed start, so time moves only as that timer does. The mode is tested on each
 * call.
 */
#include "Engine/Utils/Timers/AppTime.h"

#include "Engine/Utils/Timers/GlobalTimer.h"

#include <cmath>

namespace {

// The fixed start of the clock in debug-timer mode (local time).
constexpr SYSTEMTIME kDebugStart{2022, 8, 1, 1, 1, 35, 25, 0};

bool InDebugMode() { return IsDebugTimerMode() == kTimerModeDebug; }

double FrameTimerSeconds() { return GetGlobalTimer()->GetTime(); }

// The debug start plus the frame timer's time, rounded to whole 100-ns units so that
// a time that is a float step short of a whole second still reads as that second.
FILETIME DebugFileTime()
{
    FILETIME start{};
    SystemTimeToFileTime(&kDebugStart, &start);
    // File times count 100-ns units, ten million to the second, so 1.5 s adds 15,000,000.
    const auto elapsed = static_cast<int64_t>(std::llround(FrameTimerSeconds() * 1e7));
    return UnitsToFileTime(FileTimeToUnits(start) + static_cast<uint64_t>(elapsed));
}

SYSTEMTIME DebugLocalTime()
{
    const FILETIME fileTime = DebugFileTime();
    SYSTEMTIME time{};
    FileTimeToSystemTime(&fileTime, &time);
    return time;
}

} // namespace

void GetAppLocalTime(SYSTEMTIME* time)
{
    if (InDebugMode())
        *time = DebugLocalTime();
    else
        GetLocalTime(time);
}

SYSTEMTIME GetAppLocalTime()
{
    SYSTEMTIME time{};
    GetAppLocalTime(&time);
    return time;
}

void GetAppSystemTime(SYSTEMTIME* time)
{
    if (InDebugMode())
        *time = DebugLocalTime();
    else
        GetSystemTime(time);
}

void GetAppSystemTimeAsFileTime(FILETIME* time)
{
    if (InDebugMode())
        *time = DebugFileTime();
    else
        GetSystemTimeAsFileTime(time);
}

int64_t GetAppTime()
{
    if (!InDebugMode())
        return crt::time(nullptr);
    std::tm start{};
    // std::tm counts years from 1900 and months from 0, hence the two subtractions.
    start.tm_year = kDebugStart.wYear - 1900;
    start.tm_mon = kDebugStart.wMonth - 1;
    start.tm_mday = kDebugStart.wDay;
    start.tm_hour = kDebugStart.wHour;
    start.tm_min = kDebugStart.wMinute;
    start.tm_sec = kDebugStart.wSecond;
    // A negative value lets mktime work out whether daylight saving applies.
    start.tm_isdst = -1;
    const int64_t startMs = static_cast<int64_t>(crt::mktime(&start)) * 1000;
    // Fractions are cut, not rounded: 2.9996 s becomes 2999 ms and adds 2 whole seconds.
    return (startMs + static_cast<int64_t>(FrameTimerSeconds() * 1000.0)) / 1000;
}

DWORD GetAppTickCount()
{
    // Going through a 64-bit integer makes large values wrap like a real tick count; converting an
    // out-of-range double directly to DWORD is undefined.
    if (InDebugMode())
        return static_cast<DWORD>(static_cast<int64_t>(FrameTimerSeconds() * 1000.0));
    return timeGetTime();
}

BOOL GetAppPerformanceCounter(LARGE_INTEGER* value)
{
    if (!InDebugMode())
        return QueryPerformanceCounter(value);
    value->QuadPart = static_cast<LONGLONG>(FrameTimerSeconds() * 1000.0);
    return TRUE;
}

BOOL GetAppPerformanceFrequency(LARGE_INTEGER* value)
{
    if (!InDebugMode())
        return QueryPerformanceFrequency(value);
    // Must match the millisecond units of GetAppPerformanceCounter: a count of 2500 divided by
    // 1000 gives 2.5 s.
    value->QuadPart = 1000;
    return TRUE;
}
