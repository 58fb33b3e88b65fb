/*
 * Keeps count of the running workers so that a test can move its clock and know when they have
 * come to rest. A worker that finds nothing to take puts itself on a list of waiters and lowers
 * the count. Whoever wakes it, by a change of an object or a reached deadline, takes it off the
 * list and raises the count in its name. One mutex guards the counts, the list and the generation,
 * and is released while a worker tries its objects.
 */
#include "Platform/Kernel/WorkerClock.h"

#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/TestClock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace Platform::WorkerClock {
namespace {

// A worker blocked in WaitOnTestClock.
struct Waiter {
    std::optional<std::chrono::nanoseconds> deadline;
    bool woken = false;
};

// How often a blocked worker looks at its objects on its own: changes made by other
// processes reach it no other way.
constexpr std::chrono::milliseconds kPollInterval{10};

struct State {
    std::mutex mutex;
    std::condition_variable wake;    // blocked workers wait on it
    std::condition_variable settled; // the test waits on it for `running` to reach 0
    int running = 0;
    int live = 0;
    unsigned long long generation = 0; // counts ObjectsChanged calls
    // These point to locals of blocked threads, so an entry must be gone before its wait returns.
    std::vector<Waiter*> waiters;
};

State& GetState()
{
    static State state;
    return state;
}

thread_local bool t_isWorker = false;

// Wakes one blocked worker; the caller holds the lock.
void WakeLocked(State& state, Waiter& waiter)
{
    // The caller must also take the waiter off the list and notify `wake`; a waiter left there
    // would be counted again by the next wake.
    waiter.woken = true;
    ++state.running;
}

void Unregister(State& state, Waiter& waiter)
{
    std::erase(state.waiters, &waiter);
}

void BlockedLocked(State& state)
{
    --state.running;
    if (state.running <= 0)
        state.settled.notify_all();
}

} // namespace

void MarkCurrentThreadAsWorker()
{
    t_isWorker = true;
}

bool IsWorkerThread()
{
    return t_isWorker;
}

void WorkerCreated(bool running)
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    ++state.live;
    if (running)
        ++state.running;
}

void WorkerResumed()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    ++state.running;
}

void WorkerEnded(bool wasRunning)
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    --state.live;
    // A worker still suspended was never added to `running`, so only `live` drops for it.
    if (wasRunning)
        BlockedLocked(state);
}

int LiveWorkers()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.live;
}

void ObjectsChanged()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    ++state.generation;
    for (Waiter* waiter : state.waiters)
        WakeLocked(state, *waiter);
    state.waiters.clear();
    state.wake.notify_all();
}

std::optional<DWORD> WaitOnTestClock(std::optional<std::chrono::nanoseconds> deadline,
                                     const std::function<DWORD()>& attempt)
{
    State& state = GetState();
    Waiter self{deadline};
    std::unique_lock lock(state.mutex);
    for (;;) {
        // Read before the attempt, which runs without the lock: a change in between raises the
        // generation and is noticed below, instead of being slept through until the next poll.
        const unsigned long long seen = state.generation;
        lock.unlock();
        DWORD result = attempt();
        lock.lock();
        if (result != WAIT_TIMEOUT)
            return result;
        if (!TestClock::IsEnabled())
            return std::nullopt;
        // A deadline of 30 ms ends the wait at exactly 30 ms, the same bound that WakeDueAndSettle
        // uses.
        if (deadline && TestClock::Elapsed() >= *deadline)
            return WAIT_TIMEOUT;
        if (state.generation != seen)
            continue; // an object changed while we looked: look again before blocking

        self.woken = false;
        state.waiters.push_back(&self);
        BlockedLocked(state);
        while (!self.woken) {
            // Only a timeout leads to a poll; after a notification meant for other waiters the
            // worker goes back to waiting.
            if (state.wake.wait_for(lock, kPollInterval) != std::cv_status::timeout || self.woken)
                continue;
            lock.unlock();
            result = attempt();
            lock.lock();
            if (self.woken)
                break;
            if (result != WAIT_TIMEOUT || !TestClock::IsEnabled()) {
                // Woken by no one: counts itself as running again.
                Unregister(state, self);
                ++state.running;
                if (result != WAIT_TIMEOUT)
                    return result;
                return std::nullopt;
            }
        }
    }
}

void WakeDueAndSettle(std::chrono::nanoseconds elapsed)
{
    State& state = GetState();
    std::unique_lock lock(state.mutex);
    const auto due = [&](const Waiter* waiter) { return waiter->deadline && *waiter->deadline <= elapsed; };
    for (Waiter* waiter : state.waiters) {
        if (due(waiter))
            WakeLocked(state, *waiter);
    }
    // Removes just the waiters counted above, since the lock is still held and `due` gives the
    // same answers.
    std::erase_if(state.waiters, due);
    state.wake.notify_all();
    // Waiting gives up the lock, which the woken workers need to go on. With no worker running it
    // returns at once.
    state.settled.wait_for(lock, kSettleCap, [&] { return state.running <= 0; });
}

void ReleaseAll()
{
    ObjectsChanged();
}

} // namespace Platform::WorkerClock
