/*
 * Implements the Windows time calls and the C library's time and mktime over two sources: the test
 * clock while it is enabled, otherwise the host's clocks. Ticks and the performance counter come
 * from the steady clock, calendar time from the system clock. Calendar values travel as 64-bit
 * counts of 100-nanosecond units since 1601 and are split into fields or FILETIME halves at the
 * end. Sleep either moves the test clock, waits on it or really sleeps, depending on the calling
 * thread and on whether that clock runs.
 */
#include "Platform/Win32/Time.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/WorkerClock.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono;

constexpr LONGLONG kCountsPerSecond = 10'000'000; // performance counter and FILETIME units
constexpr LONGLONG kUnitsPerMillisecond = 10'000;
constexpr LONGLONG kUnitsPerDay = 86'400LL * kCountsPerSecond;
constexpr ULONGLONG kUnixEpochAsFileTime = 116'444'736'000'000'000ULL; // 1970-01-01 in 1601 units
constexpr sys_days kFileTimeEpoch = sys_days{year{1601} / January / 1};
constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1'000'000;

// Kept in 64 bits here; the callers that return a DWORD cut it down themselves.
ULONGLONG MonotonicTickMs()
{
    if (const auto reading = Platform::TestClock::Read())
        return reading->tickMs;
    return static_cast<ULONGLONG>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ULONGLONG ToUnits(const FILETIME& fileTime)
{
    return (static_cast<ULONGLONG>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

FILETIME ToFileTime(ULONGLONG units)
{
    // The first cast drops the high 32 bits, which the shift then supplies as the second half.
    return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// UTC now and the local zone's offset from it at this moment.
struct CalendarNow {
    ULONGLONG utcUnits;
    LONGLONG localOffsetUnits;
};

CalendarNow ReadCalendarNow()
{
    // The fixed offset arrives in minutes: 60 become 36,000,000,000 units.
    if (const auto reading = Platform::TestClock::Read())
        return {reading->utcFileTime, reading->utcOffsetMinutes * 60LL * kCountsPerSecond};
    const auto sinceUnixEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    const time_t seconds = static_cast<time_t>(sinceUnixEpoch / 1'000'000'000);
    std::tm local{};
    // localtime_r applies the zone rules for this very second, so tm_gmtoff includes daylight
    // saving time when it is in force.
    localtime_r(&seconds, &local);
    // 100 nanoseconds make one unit, and the constant moves the origin from 1970 to 1601.
    return {kUnixEpochAsFileTime + static_cast<ULONGLONG>(sinceUnixEpoch / 100),
            static_cast<LONGLONG>(local.tm_gmtoff) * kCountsPerSecond};
}

SYSTEMTIME UnitsToSystemTime(ULONGLONG units)
{
    // Whole days give the date and the remainder gives the time of day. The Unix epoch's
    // 116,444,736,000,000,000 units are 134,774 days exactly, which is 1970-01-01 at midnight.
    const sys_days date = kFileTimeEpoch + days{static_cast<LONGLONG>(units / kUnitsPerDay)};
    const year_month_day ymd{date};
    ULONGLONG rest = units % kUnitsPerDay;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    st.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    st.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    // c_encoding counts from Sunday as 0, as wDayOfWeek does; 1970-01-01, a Thursday, gives 4.
    st.wDayOfWeek = static_cast<WORD>(weekday{date}.c_encoding());
    st.wHour = static_cast<WORD>(rest / (3600 * kCountsPerSecond));
    rest %= 3600 * kCountsPerSecond;
    st.wMinute = static_cast<WORD>(rest / (60 * kCountsPerSecond));
    rest %= 60 * kCountsPerSecond;
    st.wSecond = static_cast<WORD>(rest / kCountsPerSecond);
    // Anything finer than a millisecond is cut off, so a FILETIME converted to fields and back can
    // come out slightly earlier.
    st.wMilliseconds = static_cast<WORD>(rest % kCountsPerSecond / kUnitsPerMillisecond);
    return st;
}

// ymd.ok() knows month lengths and leap years, so 30 February is refused. wDayOfWeek is not looked
// at, and a leap second of 60 is invalid.
bool IsValidSystemTime(const SYSTEMTIME& st)
{
    const year_month_day ymd{year{st.wYear}, month{st.wMonth}, day{st.wDay}};
    return st.wYear >= 1601 && st.wYear <= 30827 && ymd.ok() && st.wHour < 24 && st.wMinute < 60 &&
           st.wSecond < 60 && st.wMilliseconds < 1000;
}

// Whole seconds, rounded down also before 1970 as the C library does.
time_t SecondsSinceUnixEpoch(ULONGLONG utcUnits)
{
    // For times before 1970 the unsigned subtraction wraps, and the cast turns the result into the
    // negative distance.
    const LONGLONG units = static_cast<LONGLONG>(utcUnits - kUnixEpochAsFileTime);
    // Division truncates towards zero, so a negative remainder needs one second less: half a
    // second before 1970 is -5,000,000 units, quotient 0, result -1.
    return static_cast<time_t>(units / kCountsPerSecond - (units % kCountsPerSecond < 0 ? 1 : 0));
}

// Counts the open requests for each period, so that every timeEndPeriod can be matched with an
// earlier timeBeginPeriod. The counts are bookkeeping: nothing here changes how finely the host's
// clocks tick.
struct PeriodRequests {
    std::mutex mutex;
    std::map<UINT, unsigned> open;
};

PeriodRequests& GetPeriodRequests()
{
    static PeriodRequests requests;
    return requests;
}

} // namespace

// Wraps to 0 after 2^32 ms, about 49.7 days. Unsigned subtraction of two readings still gives the
// right interval across one wrap.
DWORD timeGetTime()
{
    return static_cast<DWORD>(MonotonicTickMs());
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(MonotonicTickMs());
}

ULONGLONG GetTickCount64()
{
    // The full 64-bit count, without the wrap of the two calls above.
    return MonotonicTickMs();
}

MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc)
{
    // The size must match exactly; a larger buffer is refused as well.
    if (ptc == nullptr || cbtc != sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    ptc->wPeriodMin = kPeriodMin;
    ptc->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT uPeriod)
{
    if (uPeriod < kPeriodMin || uPeriod > kPeriodMax)
        return TIMERR_NOCANDO;
    PeriodRequests& requests = GetPeriodRequests();
    std::lock_guard lock(requests.mutex);
    // The first request for a period creates its entry at 0 before the increment.
    ++requests.open[uPeriod];
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT uPeriod)
{
    PeriodRequests& requests = GetPeriodRequests();
    std::lock_guard lock(requests.mutex);
    // A period's count stays in the map at 0: timers take and give back their period
    // around every read, and a frame should not allocate for that.
    const auto found = requests.open.find(uPeriod);
    // An end without an open begin for the same period fails. Because find is used, such a call
    // leaves no entry behind.
    if (found == requests.open.end() || found->second == 0)
        return TIMERR_NOCANDO;
    --found->second;
    return TIMERR_NOERROR;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (lpPerformanceCount == nullptr)
        return FALSE;
    // Both branches count at 10 MHz. The host's nanoseconds are divided by 1,000,000,000 /
    // 10,000,000 = 100.
    if (const auto reading = Platform::TestClock::Read())
        lpPerformanceCount->QuadPart = reading->counter;
    else
        lpPerformanceCount->QuadPart =
            duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() /
            (1'000'000'000 / kCountsPerSecond);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (lpFrequency == nullptr)
        return FALSE;
    // The test clock's counter has the same rate, so the frequency stays the same when that clock
    // is switched on or off.
    lpFrequency->QuadPart = kCountsPerSecond;
    return TRUE;
}

// Three cases: a worker under the test clock blocks until that clock reaches its deadline, another
// thread under the test clock moves it on itself, and without the test clock the thread really
// sleeps.
void Sleep(DWORD dwMilliseconds)
{
    if (Platform::WorkerClock::IsWorkerThread() && Platform::TestClock::IsEnabled()) {
        // A worker waits for the test to move the clock past its deadline.
        if (dwMilliseconds == 0) {
            // A zero sleep gives up the time slice and does not wait for the clock to move.
            std::this_thread::yield();
            return;
        }
        // Stays empty for INFINITE, so no clock time is set to end the wait. Otherwise Sleep(20)
        // at 30 ms elapsed gives a deadline of 50 ms.
        std::optional<std::chrono::nanoseconds> deadline;
        if (dwMilliseconds != INFINITE)
            deadline = Platform::TestClock::Elapsed() + milliseconds{dwMilliseconds};
        Platform::WorkerClock::WaitOnTestClock(deadline, [] { return WAIT_TIMEOUT; });
        return;
    }
    // The step listeners and any workers that fall due run inside this call, before Sleep returns.
    if (Platform::TestClock::AdvanceIfEnabled(dwMilliseconds))
        return;
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(milliseconds{dwMilliseconds});
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    // One reading supplies both the time and the offset, so they belong to the same moment. A
    // negative offset still adds correctly, because the unsigned sum wraps around.
    const CalendarNow now = ReadCalendarNow();
    *lpSystemTime = UnitsToSystemTime(now.utcUnits + static_cast<ULONGLONG>(now.localOffsetUnits));
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    *lpSystemTime = UnitsToSystemTime(ReadCalendarNow().utcUnits);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    *lpSystemTimeAsFileTime = ToFileTime(ReadCalendarNow().utcUnits);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    // The null checks come first, so the fields are only read through a valid pointer. On failure
    // the output is left untouched.
    if (lpSystemTime == nullptr || lpFileTime == nullptr || !IsValidSystemTime(*lpSystemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME& st = *lpSystemTime;
    const sys_days date{year{st.wYear} / month{st.wMonth} / day{st.wDay}};
    const auto dayCount = static_cast<ULONGLONG>((date - kFileTimeEpoch).count());
    // 01:35:25 is (1 * 60 + 35) * 60 + 25 = 5725 seconds into the day.
    const ULONGLONG seconds = (st.wHour * 60ULL + st.wMinute) * 60 + st.wSecond;
    *lpFileTime = ToFileTime(dayCount * kUnitsPerDay + seconds * kCountsPerSecond +
                             st.wMilliseconds * static_cast<ULONGLONG>(kUnitsPerMillisecond));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    // A set top bit would make the count negative when read as a signed number, and such times are
    // refused.
    if (lpFileTime == nullptr || lpSystemTime == nullptr || (lpFileTime->dwHighDateTime & 0x80000000u) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpSystemTime = UnitsToSystemTime(ToUnits(*lpFileTime));
    return TRUE;
}

namespace crt {

time_t time(time_t* timer)
{
    const auto reading = Platform::TestClock::Read();
    // Under the test clock the seconds come from its UTC time, so the zone offset plays no part
    // here.
    const time_t now = reading ? SecondsSinceUnixEpoch(reading->utcFileTime) : ::time(nullptr);
    if (timer != nullptr)
        *timer = now;
    return now;
}

time_t mktime(std::tm* localTime)
{
    const auto reading = Platform::TestClock::Read();
    if (!reading)
        return ::mktime(localTime);
    // The test clock's zone is a fixed offset from UTC: normalise the fields as UTC,
    // then shift by the offset.
    std::tm fields = *localTime;
    // The zone has no daylight saving time, so a flag set by the caller is cleared.
    fields.tm_isdst = 0;
    // timegm accepts fields out of range, such as day 32, and carries them over. It may change its
    // argument, hence the copy.
    const time_t localSeconds = timegm(&fields);
    std::tm normalised{};
    // Fails when the year does not fit the structure; the caller's fields are then unchanged.
    if (gmtime_r(&localSeconds, &normalised) == nullptr)
        return -1;
    const time_t offsetSeconds = static_cast<time_t>(reading->utcOffsetMinutes) * 60;
    // gmtime_r has set this to 0 for UTC; the caller should see the test zone's offset.
    normalised.tm_gmtoff = offsetSeconds;
    *localTime = normalised;
    // With an offset of 60 minutes, 01:00 local on 1970-01-01 is 3600 - 3600 = 0.
    return localSeconds - offsetSeconds;
}

} // namespace crt
