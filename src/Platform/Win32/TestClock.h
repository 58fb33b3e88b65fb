// A clock that tests set and advance by hand. While it is enabled every time function
// of the layer (timeGetTime, GetTickCount, QueryPerformanceCounter, GetLocalTime,
// GetSystemTime, GetSystemTimeAsFileTime, crt::time, crt::mktime) reads it, and Sleep
// advances it by the requested amount instead of waiting, so timed code runs at once
// and deterministically. The clock is process-wide and safe to use from any thread.
//
// Threads made by CreateThread (workers) are the exception: their Sleep and timed
// waits block until the clock reaches their deadline, and the clock moves in steps of
// at most 10 ms while workers are alive, waiting after each step for the workers it
// woke (Platform/Kernel/WorkerClock.h).
//
//     Platform::TestClock::Scope clock;   // 2022-08-01 01:35:25.000 local, tick 0
//     Sleep(500);                         // returns at once
//     timeGetTime();                      // 500
//
// The local time zone of the test clock is a fixed offset from UTC without daylight
// saving time, 0 unless given.
#pragma once

#include "Platform/Win32/Time.h"
#include "Platform/Types.h"

#include <chrono>
#include <functional>
#include <optional>

namespace Platform::TestClock {

inline constexpr SYSTEMTIME kDefaultLocalStart{2022, 8, 1, 1, 1, 35, 25, 0};

// Starts the test clock (or restarts it when it runs): the millisecond clocks read
// `startMs`, the local calendar time reads `localStart` and UTC reads `localStart`
// minus `utcOffsetMinutes`. Throws std::invalid_argument for an invalid date.
void Enable(DWORD startMs = 0, const SYSTEMTIME& localStart = kDefaultLocalStart, LONG utcOffsetMinutes = 0);
// Back to the system clocks.
void Disable();
bool IsEnabled();

// Moves the test clock on; no effect while it is disabled. Throws
// std::invalid_argument for a negative amount: the clocks it drives are monotonic.
// While workers are alive it moves in steps (see above); the step listeners run after
// each step, or once after the whole amount when there are no workers.
void Advance(DWORD milliseconds);
void Advance(std::chrono::nanoseconds amount);
// How far the test clock has moved since Enable.
std::chrono::nanoseconds Elapsed();

// Enables the test clock for a scope and disables it at the end.
class Scope {
public:
    explicit Scope(DWORD startMs = 0, const SYSTEMTIME& localStart = kDefaultLocalStart,
                   LONG utcOffsetMinutes = 0)
    {
        Enable(startMs, localStart, utcOffsetMinutes);
    }
    ~Scope() { Disable(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Called on the advancing thread after each step of the clock, without any lock of
// the clock held (the sound mixer catches up with the clock here). The id removes it;
// RemoveStepListener waits for a call in progress on another thread to end; a
// listener never removes itself.
int AddStepListener(std::function<void()> listener);
void RemoveStepListener(int id);

// --- For the layer's own time functions -------------------------------------------

// One consistent reading of the test clock.
struct Reading {
    ULONGLONG tickMs;      // the millisecond clocks, before wrapping to 32 bits
    LONGLONG counter;      // performance counter at 10 MHz, equal to tickMs * 10,000 plus the rest
    ULONGLONG utcFileTime; // 100-nanosecond units since 1601-01-01 UTC
    LONG utcOffsetMinutes; // local time minus UTC
};
// The current reading, or nothing when the test clock is disabled.
std::optional<Reading> Read();
// Sleep's part: advances the clock and returns true when it is enabled.
bool AdvanceIfEnabled(DWORD milliseconds);

} // namespace Platform::TestClock
