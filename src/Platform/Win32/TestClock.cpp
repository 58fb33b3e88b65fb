/*
 * Holds a process-wide clock that moves only when told to, and turns its start values and elapsed
 * time into readings for the layer's time functions. Advancing adds to the elapsed time, calls the
 * step listeners and, while workers live, wakes those that are due before the next step. The
 * clock's state and the listener list have separate locks, and the state lock is released before
 * listeners or worker functions are called.
 */
#include "Platform/Win32/TestClock.h"

#include "Platform/Kernel/WorkerClock.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Platform::TestClock {
namespace {

constexpr LONGLONG kNanosecondsPerMillisecond = 1'000'000;
// The performance counter and FILETIME share this 100-nanosecond unit.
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
    // Created on first use, so the clock also works when called during static initialisation.
    static State state;
    return state;
}

struct Listeners {
    // Recursive: a listener may add or remove other listeners.
    std::recursive_mutex mutex;
    std::vector<std::pair<int, std::function<void()>>> entries;
    int nextId = 1;
};

Listeners& GetListeners()
{
    static Listeners listeners;
    return listeners;
}

void CallStepListeners()
{
    Listeners& listeners = GetListeners();
    // Held across the calls, which is what makes RemoveStepListener on another thread wait for a
    // pass in progress.
    std::lock_guard lock(listeners.mutex);
    // The size is read again on each turn, so a listener added during the pass is called in the
    // same pass.
    for (size_t i = 0; i < listeners.entries.size(); ++i)
        listeners.entries[i].second();
}

// Adds `amount` to the clock; the new elapsed time, or nothing when it is disabled.
std::optional<std::chrono::nanoseconds> AddElapsed(std::chrono::nanoseconds amount)
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    // Checked again under the lock, because another thread may have disabled the clock since the
    // caller looked.
    if (!state.enabled)
        return std::nullopt;
    state.elapsed += amount;
    return state.elapsed;
}

ULONGLONG LocalStartAsUtcFileTime(const SYSTEMTIME& localStart, LONG utcOffsetMinutes)
{
    FILETIME local{};
    if (!SystemTimeToFileTime(&localStart, &local))
        throw std::invalid_argument("test clock: invalid start date");
    const auto localUnits = (static_cast<LONGLONG>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
    // An offset of 120 minutes takes off 120 * 600,000,000 units, so 01:35 local becomes 23:35 UTC
    // of the day before.
    const LONGLONG utcUnits = localUnits - utcOffsetMinutes * kFileTimeUnitsPerMinute;
    if (utcUnits < 0)
        throw std::invalid_argument("test clock: start before 1601 in UTC");
    return static_cast<ULONGLONG>(utcUnits);
}

} // namespace

void Enable(DWORD startMs, const SYSTEMTIME& localStart, LONG utcOffsetMinutes)
{
    // Converted before anything is changed: a date that throws leaves a running clock as it was.
    const ULONGLONG startUtc = LocalStartAsUtcFileTime(localStart, utcOffsetMinutes);
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        state.startMs = startMs;
        state.startUtcFileTime = startUtc;
        state.utcOffsetMinutes = utcOffsetMinutes;
        state.elapsed = std::chrono::nanoseconds{0};
        state.enabled = true;
    }
    // Outside the clock's lock: a waiting worker holds the workers' lock while it
    // reads the clock, so taking them the other way round could deadlock.
    WorkerClock::ReleaseAll();
}

void Disable()
{
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        state.enabled = false;
    }
    // Called after the state lock is released, for the same lock order as in Enable.
    WorkerClock::ReleaseAll();
}

bool IsEnabled()
{
    return GetState().enabled;
}

void Advance(std::chrono::nanoseconds amount)
{
    if (amount.count() < 0)
        throw std::invalid_argument("test clock: time never runs backwards");
    if (!IsEnabled())
        return;
    // Without workers nobody waits for a time in between, so the whole amount is added at once and
    // the listeners run once.
    if (WorkerClock::LiveWorkers() == 0) {
        if (AddElapsed(amount))
            CallStepListeners();
        return;
    }
    // Workers just made or resumed run up to their first wait on the clock as it is.
    WorkerClock::WakeDueAndSettle(Elapsed());
    // The body runs at least once, so advancing by 0 still calls the listeners and wakes due
    // workers. With 10 ms steps, 25 ms becomes 10, 10 and 5.
    do {
        const auto step = std::min<std::chrono::nanoseconds>(amount, WorkerClock::kStep);
        amount -= step;
        const auto elapsed = AddElapsed(step);
        // The clock was disabled during the advance; the rest of the amount is dropped.
        if (!elapsed)
            return;
        // Listeners come before the workers, so they have caught up with the new time when a woken
        // worker runs.
        CallStepListeners();
        WorkerClock::WakeDueAndSettle(*elapsed);
    } while (amount.count() > 0);
}

int AddStepListener(std::function<void()> listener)
{
    Listeners& listeners = GetListeners();
    std::lock_guard lock(listeners.mutex);
    // Ids only count up, so the id of a removed listener is not handed out again by the next
    // addition.
    const int id = listeners.nextId++;
    listeners.entries.emplace_back(id, std::move(listener));
    return id;
}

void RemoveStepListener(int id)
{
    Listeners& listeners = GetListeners();
    std::lock_guard lock(listeners.mutex);
    std::erase_if(listeners.entries, [id](const auto& entry) { return entry.first == id; });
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
    // The first look spares the lock while the clock is off; the second one, under the lock, is
    // the one that counts, and the values below belong together.
    std::lock_guard lock(state.mutex);
    if (!state.enabled)
        return std::nullopt;
    const LONGLONG elapsedNs = state.elapsed.count();
    Reading reading{};
    // Started at 1000 ms and moved by 2,500,000 ns, the clock reads tick 1002 and counter
    // 10,000,000 + 25,000 = 10,025,000.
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
    if (!IsEnabled())
        return false;
    Advance(milliseconds);
    return true;
}

} // namespace Platform::TestClock
