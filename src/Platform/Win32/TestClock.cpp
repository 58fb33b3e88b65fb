#include "Platform/Win32/TestClock.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace Platform::TestClock {
namespace {

constexpr LONGLONG kNanosecondsPerMillisecond = 1'000'000;
constexpr LONGLONG kNanosecondsPerCount = 100;
constexpr LONGLONG kFileTimeUnitsPerMinute = 60LL * 10'000'000;

struct State {
    std::mutex mutex;
    // Read without the lock as a shortcut for the common case of the system clocks.
    std::atomic<bool> enabled{false};
    DWORD startMs = 0;
    ULONGLONG startUtcFileTime = 0;
    LONG utcOffsetMinutes = 0;
    std::chrono::nanoseconds elapsed{0};
};

State& GetState()
{
    static State state;
    return state;
}

ULONGLONG LocalStartAsUtcFileTime(const SYSTEMTIME& localStart, LONG utcOffsetMinutes)
{
    FILETIME local{};
    if (!SystemTimeToFileTime(&localStart, &local))
        throw std::invalid_argument("test clock: invalid start date");
    const auto localUnits = (static_cast<LONGLONG>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
    const LONGLONG utcUnits = localUnits - utcOffsetMinutes * kFileTimeUnitsPerMinute;
    if (utcUnits < 0)
        throw std::invalid_argument("test clock: start before 1601 in UTC");
    return static_cast<ULONGLONG>(utcUnits);
}

} // namespace

void Enable(DWORD startMs, const SYSTEMTIME& localStart, LONG utcOffsetMinutes)
{
    const ULONGLONG startUtc = LocalStartAsUtcFileTime(localStart, utcOffsetMinutes);
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.startMs = startMs;
    state.startUtcFileTime = startUtc;
    state.utcOffsetMinutes = utcOffsetMinutes;
    state.elapsed = std::chrono::nanoseconds{0};
    state.enabled = true;
}

void Disable()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.enabled = false;
}

bool IsEnabled()
{
    return GetState().enabled;
}

void Advance(std::chrono::nanoseconds amount)
{
    if (amount.count() < 0)
        throw std::invalid_argument("test clock: time never runs backwards");
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (state.enabled)
        state.elapsed += amount;
}

void Advance(DWORD milliseconds)
{
    Advance(std::chrono::milliseconds{milliseconds});
}

std::chrono::nanoseconds Elapsed()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.elapsed;
}

std::optional<Reading> Read()
{
    State& state = GetState();
    if (!state.enabled)
        return std::nullopt;
    std::lock_guard lock(state.mutex);
    if (!state.enabled)
        return std::nullopt;
    const LONGLONG elapsedNs = state.elapsed.count();
    Reading reading{};
    reading.tickMs = state.startMs + static_cast<ULONGLONG>(elapsedNs / kNanosecondsPerMillisecond);
    reading.counter =
        static_cast<LONGLONG>(state.startMs) * (kNanosecondsPerMillisecond / kNanosecondsPerCount) +
        elapsedNs / kNanosecondsPerCount;
    reading.utcFileTime = state.startUtcFileTime + static_cast<ULONGLONG>(elapsedNs / kNanosecondsPerCount);
    reading.utcOffsetMinutes = state.utcOffsetMinutes;
    return reading;
}

bool AdvanceIfEnabled(DWORD milliseconds)
{
    State& state = GetState();
    if (!state.enabled)
        return false;
    std::lock_guard lock(state.mutex);
    if (!state.enabled)
        return false;
    state.elapsed += std::chrono::milliseconds{milliseconds};
    return true;
}

} // namespace Platform::TestClock
