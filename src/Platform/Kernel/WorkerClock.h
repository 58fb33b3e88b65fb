// Worker threads on the test clock.
//
// While the test clock runs, a thread made by CreateThread (a worker) does not move
// the clock when it sleeps: its Sleep and its timed waits block until the test moves
// the clock past their deadline (a wait still ends at once when its object becomes
// signalled). The test moves the clock with TestClock::Advance, or with Sleep on a
// thread of its own; the clock then moves in steps of at most 10 ms, and after each
// step the test waits until every worker that the step woke, and every worker those
// woke in turn, has blocked again or ended (at most kSettleCap of real time a step).
//
// The bookkeeping: a worker is "running" from the moment something wakes it (its
// creation, ResumeThread, a deadline the clock reached, a change of a kernel object
// it waits for) until it blocks in one of these waits or ends. The one who wakes a
// worker counts it as running, so a test that waits for the count to reach zero never
// misses a worker that has not yet been scheduled.
#pragma once

#include "Platform/Types.h"

#include <chrono>
#include <functional>
#include <optional>

namespace Platform::WorkerClock {

// How long one clock step waits for the workers it woke before it goes on anyway.
inline constexpr std::chrono::milliseconds kSettleCap{2000};
// The longest step the clock takes while workers are alive.
inline constexpr std::chrono::milliseconds kStep{10};

// Marks the calling thread as a worker; CreateThread's threads call it first.
void MarkCurrentThreadAsWorker();
bool IsWorkerThread();

// A worker was made: it runs (`running`) or waits for ResumeThread.
void WorkerCreated(bool running);
// ResumeThread started a suspended worker.
void WorkerResumed();
// A worker's start routine returned (or its thread could not be made; `wasRunning`
// false when it was made suspended).
void WorkerEnded(bool wasRunning = true);
// Workers made and not yet ended.
int LiveWorkers();

// A kernel object changed in a way that may end a wait (SetEvent, ReleaseMutex, a
// thread's end): every blocked worker looks at its objects again.
void ObjectsChanged();

// Blocks the calling worker until `attempt` gives something other than WAIT_TIMEOUT,
// or until the test clock reaches `deadline` (elapsed time of the test clock; none:
// no deadline), and returns what `attempt` gave last (WAIT_TIMEOUT at the deadline).
// Nothing when the test clock was disabled meanwhile: the caller waits on the real
// clock. Only for workers while the test clock is enabled.
std::optional<DWORD> WaitOnTestClock(std::optional<std::chrono::nanoseconds> deadline,
                                     const std::function<DWORD()>& attempt);

// For the test clock: wakes the workers whose deadline `elapsed` has reached, then
// waits until the running workers block again (at most kSettleCap).
void WakeDueAndSettle(std::chrono::nanoseconds elapsed);
// The test clock was disabled or restarted: every blocked worker returns.
void ReleaseAll();

} // namespace Platform::WorkerClock
