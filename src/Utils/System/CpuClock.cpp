#include "Engine/Utils/System/CpuClock.h"

#include "Platform/Win32/Intrinsics.h"
#include "Platform/Win32/Time.h"

namespace {

constexpr LONGLONG kWaitMilliseconds = 50;

// The set-up both measurements share: the counter target 50 ms ahead.
struct WaitTarget {
    LONGLONG start = 0;
    LONGLONG length = 0;
    bool valid = false;
};

WaitTarget PrepareWait()
{
    WaitTarget target;
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return target;
    target.length = frequency.QuadPart / 1000 * kWaitMilliseconds;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    target.start = now.QuadPart;
    target.valid = true;
    return target;
}

void BusyWait()
{
    const WaitTarget target = PrepareWait();
    if (!target.valid)
        return;
    LARGE_INTEGER now{};
    do {
        QueryPerformanceCounter(&now);
    } while (now.QuadPart - target.start < target.length);
}

// The same set-up and one further counter read, without the wait: what the
// measurement itself costs.
void EmptyWait()
{
    const WaitTarget target = PrepareWait();
    if (!target.valid)
        return;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
}

// Time-stamp counter ticks across routine.
int64_t MeasureTicks(void (*routine)())
{
    const DWORD64 before = crt::__rdtsc();
    routine();
    return static_cast<int64_t>(crt::__rdtsc() - before);
}

} // namespace

CCpuClock::CCpuClock()
{
    const int64_t busy = MeasureTicks(BusyWait);
    const int64_t empty = MeasureTicks(EmptyWait);
    m_MHz = static_cast<int>((busy - empty) / (kWaitMilliseconds * 1000));
}

int GetCpuMHz()
{
    return CCpuClock().GetMHz();
}
