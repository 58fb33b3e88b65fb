/*
 * Checks how threads made by CreateThread sleep and wait while a test clock replaces real time. A
 * Scope turns the clock on, and Advance moves it and returns after the workers woken on the way
 * have run, so tests read their results directly afterwards. Sleeping on the test's own thread or
 * on a std::thread moves the clock instead of waiting for it. Real time still limits the final
 * joins, so a worker that fails to wake makes a test fail and not hang.
 */
#include "Platform/Kernel/WorkerClock.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Threads.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Win32/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct SleepLoop {
    std::atomic<int> wakes{0};
    std::atomic<bool> stop{false};
    // Not synchronised: the worker appends to it, and the test reads it only after Advance has
    // returned and the worker sleeps again.
    std::vector<DWORD> wakeTimes;
};

DWORD SleepFiftyInALoop(LPVOID parameter)
{
    auto* loop = static_cast<SleepLoop*>(parameter);
    while (!loop->stop) {
        Sleep(50);
        loop->wakeTimes.push_back(timeGetTime());
        // Counted after the time is stored, so a visible count has its entry in the list.
        ++loop->wakes;
    }
    return 0;
}

// Ends the worker: stops its loop and lets the clock reach its next wake.
void Finish(SleepLoop& loop, HANDLE thread)
{
    // The flag must be set before the clock moves. Otherwise the worker could wake, see no stop
    // and begin another sleep that nothing ends.
    loop.stop = true;
    Platform::TestClock::Advance(50);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(WorkerClock, WorkerSleepsWaitForTheTestToMoveTheClock)
{
    Platform::TestClock::Scope clock;
    SleepLoop loop;
    HANDLE thread = CreateThread(nullptr, 0, SleepFiftyInALoop, &loop, 0, nullptr);
    ASSERT_NE(thread, nullptr);

    // Real time passes, the test clock does not: only the workers sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(timeGetTime(), 0u);
    EXPECT_EQ(loop.wakes, 0);

    // 1000 ms hold 20 sleeps of 50 ms. The clock must stop at each wake, because one jump to the
    // end would give the worker 1000 as its first time instead of 50.
    Platform::TestClock::Advance(1000);
    EXPECT_EQ(loop.wakes, 20);
    ASSERT_EQ(loop.wakeTimes.size(), 20u);
    for (size_t i = 0; i < loop.wakeTimes.size(); ++i)
        EXPECT_EQ(loop.wakeTimes[i], (i + 1) * 50) << i;

    // Sleep on the test's own thread moves the clock as well.
    Sleep(200);
    // 200 ms add four more wakes to the 20.
    EXPECT_EQ(loop.wakes, 24);
    Finish(loop, thread);
}

struct EventWaiter {
    HANDLE event = nullptr;
    // Starts at a value that differs from the wait results checked here, so a test can see that
    // the wait has not returned.
    std::atomic<DWORD> result{0xFFu};
    std::atomic<DWORD> at{0};
};

DWORD WaitOneSecondForEvent(LPVOID parameter)
{
    auto* waiter = static_cast<EventWaiter*>(parameter);
    waiter->result = WaitForSingleObject(waiter->event, 1000);
    waiter->at = timeGetTime();
    return 0;
}

TEST(WorkerClock, TimedWaitEndsAtTheClockDeadlineOrAtOnceWhenSignalled)
{
    Platform::TestClock::Scope clock;
    EventWaiter timedOut;
    timedOut.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE first = CreateThread(nullptr, 0, WaitOneSecondForEvent, &timedOut, 0, nullptr);
    Platform::TestClock::Advance(990);
    EXPECT_EQ(timedOut.result, 0xFFu) << "still waiting 10 ms before its deadline";
    Platform::TestClock::Advance(10);
    EXPECT_EQ(WaitForSingleObject(first, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(timedOut.result, WAIT_TIMEOUT);
    EXPECT_EQ(timedOut.at, 1000u);

    EventWaiter signalled;
    signalled.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE second = CreateThread(nullptr, 0, WaitOneSecondForEvent, &signalled, 0, nullptr);
    // The clock already stands at 1000, so this wait runs until 2000 and the event ends it at
    // 1100.
    Platform::TestClock::Advance(100);
    SetEvent(signalled.event);
    EXPECT_EQ(WaitForSingleObject(second, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(signalled.result, WAIT_OBJECT_0);
    EXPECT_EQ(signalled.at, 1100u) << "woken by the event, not by the clock";

    for (HANDLE handle : {first, second, timedOut.event, signalled.event})
        CloseHandle(handle);
}

// A chain: the first worker sleeps, then wakes the second through an event; one step
// of the clock waits for both.
struct Chain {
    HANDLE event = nullptr;
    // Zero means that the second worker has not woken yet.
    std::atomic<DWORD> secondWokeAt{0};
};

DWORD SleepThenSignal(LPVOID parameter)
{
    auto* chain = static_cast<Chain*>(parameter);
    Sleep(30);
    SetEvent(chain->event);
    return 0;
}

DWORD WaitForSignal(LPVOID parameter)
{
    auto* chain = static_cast<Chain*>(parameter);
    WaitForSingleObject(chain->event, INFINITE);
    chain->secondWokeAt = timeGetTime();
    return 0;
}

TEST(WorkerClock, AStepWaitsForTheWorkersItsWorkersWoke)
{
    Platform::TestClock::Scope clock;
    Chain chain;
    chain.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE second = CreateThread(nullptr, 0, WaitForSignal, &chain, 0, nullptr);
    HANDLE first = CreateThread(nullptr, 0, SleepThenSignal, &chain, CREATE_SUSPENDED, nullptr);
    ResumeThread(first);
    Platform::TestClock::Advance(30);
    // Nothing waits between Advance and this check, so the step itself must have covered the
    // second worker, which has no deadline of its own.
    EXPECT_EQ(chain.secondWokeAt, 30u) << "the second worker ran within the step that woke the first";
    EXPECT_EQ(WaitForSingleObject(second, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(first, 5000), WAIT_OBJECT_0);
    for (HANDLE handle : {first, second, chain.event})
        CloseHandle(handle);
}

DWORD WaitHalfASecondForEvent(LPVOID parameter)
{
    auto* waiter = static_cast<EventWaiter*>(parameter);
    waiter->result = WaitForSingleObject(waiter->event, 500);
    waiter->at = timeGetTime();
    return 0;
}

TEST(WorkerClock, AWaitBegunOnTheSystemClockGoesOnWithTheTestClock)
{
    EventWaiter waiter;
    waiter.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, WaitHalfASecondForEvent, &waiter, 0, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the wait has begun
    {
        Platform::TestClock::Scope clock;
        // The new clock starts at 0 and 600 ms exceed the whole wait. About 480 ms should be left
        // after the 20 real ones; the lower limit of 300 below allows for a slow machine.
        Platform::TestClock::Advance(600);
        EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
        EXPECT_EQ(waiter.result, WAIT_TIMEOUT);
        EXPECT_LE(waiter.at, 500u) << "what was left of the wait ran on the test clock";
        EXPECT_GE(waiter.at, 300u);
    }
    CloseHandle(thread);
    CloseHandle(waiter.event);
}

TEST(WorkerClock, OtherThreadsStillMoveTheClockWhenTheySleep)
{
    Platform::TestClock::Scope clock;
    // A std::thread is not one of the clock's workers, so its sleep advances the time by 70 ms.
    std::thread([] { Sleep(70); }).join();
    EXPECT_EQ(timeGetTime(), 70u);
}

TEST(WorkerClock, DisablingTheClockReleasesSleepingWorkers)
{
    SleepLoop loop;
    // Declared outside the scope because the worker is joined after the clock is gone.
    HANDLE thread = nullptr;
    {
        Platform::TestClock::Scope clock;
        thread = CreateThread(nullptr, 0, SleepFiftyInALoop, &loop, 0, nullptr);
        // 10 ms is less than the worker's 50, so it is still asleep when the scope ends. The stop
        // flag is set first, so the released worker leaves its loop.
        Platform::TestClock::Advance(10);
        loop.stop = true;
    }
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
}

} // namespace
