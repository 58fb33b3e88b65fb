/*
 * Checks threads, critical sections and interlocked operations, both for their return values and
 * under real contention. The thread tests share one worker that records its id and can be held by
 * an event, so a test decides whether the thread is still running when it looks. The contention
 * tests have four threads raise one counter and compare the total, where a lost update would show
 * as a smaller number.
 */
#include "Platform/Kernel/Threads.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Kernel/ThreadsCriticalSection.h"
#include "Platform/Kernel/ThreadsInterlocked.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

struct ThreadProbe {
    DWORD seenThreadId = 0;
    // Null lets the worker run straight through; otherwise it blocks until this event is set.
    HANDLE release = nullptr;
};

DWORD RecordThreadId(LPVOID parameter)
{
    auto* probe = static_cast<ThreadProbe*>(parameter);
    // The id is stored before the wait and read by the tests after the thread has ended, so the
    // two do not race.
    probe->seenThreadId = GetCurrentThreadId();
    if (probe->release != nullptr)
        WaitForSingleObject(probe->release, INFINITE);
    return 77;
}

TEST(Threads, ThreadRunsWithItsParameterAndItsHandleSignalsTheEnd)
{
    ThreadProbe probe;
    probe.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RecordThreadId, &probe, 0, &id);
    ASSERT_NE(thread, nullptr);
    // The unset event holds the worker, so the timeout and STILL_ACTIVE do not depend on timing.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, STILL_ACTIVE);

    SetEvent(probe.release);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 77u);
    EXPECT_EQ(probe.seenThreadId, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(thread));
    CloseHandle(probe.release);
}

TEST(Threads, SuspendedThreadStartsOnResume)
{
    ThreadProbe probe;
    HANDLE thread = CreateThread(nullptr, 0, RecordThreadId, &probe, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    // The probe has no event, so a thread that was wrongly started would finish and store its id
    // within this wait.
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    EXPECT_EQ(probe.seenThreadId, 0u);
    // ResumeThread returns the suspend count from before the call, 1 for a thread created
    // suspended.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_NE(probe.seenThreadId, 0u);
    CloseHandle(thread);
}

TEST(Threads, HandleMayCloseBeforeTheThreadEnds)
{
    // Static: the first thread may outlive this test.
    static ThreadProbe closedEarly;
    closedEarly.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, RecordThreadId, &closedEarly, 0, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    // Closing removes the handle but not the thread, which is still blocked on its event and is
    // let go by the next line.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    SetEvent(closedEarly.release);

    ThreadProbe probe;
    HANDLE again = CreateThread(nullptr, 0, RecordThreadId, &probe, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(again, INFINITE), WAIT_OBJECT_0);
    CloseHandle(again);
}

TEST(Threads, ProcessAndThreadIds)
{
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, GetCurrentThreadId());
    // A null start routine is refused and gives no handle.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(CriticalSections, ExcludeOtherThreadsAndNestInTheOwner)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section)) << "the owner enters again";
    BOOL otherEntered = TRUE;
    // The attempt needs another thread, because the owner would simply enter once more.
    std::thread([&] { otherEntered = TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(otherEntered);
    // The section was entered twice, so one leave takes the count from 2 to 1 and others stay out
    // until the second.
    LeaveCriticalSection(&section);
    std::thread([&] { otherEntered = TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(otherEntered) << "still entered once";
    LeaveCriticalSection(&section);

    // A plain variable, so only the section protects it: 4 threads with 5000 rounds each must give
    // 20000.
    long counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                EnterCriticalSection(&section);
                counter = counter + 1;
                LeaveCriticalSection(&section);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter, 20000);
    DeleteCriticalSection(&section);
}

TEST(Interlocked, OperationsReturnTheDocumentedValues)
{
    volatile LONG value = 5;
    // Increment and decrement return the new value, while the exchange operations return the old
    // one: 5 goes to 6, back to 5, then to 9 and by adding 3 to 12.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 12) << "no match: unchanged";
    EXPECT_EQ(value, 12);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
    EXPECT_EQ(value, 1);

    int a = 0, b = 0;
    PVOID volatile pointer = &a;
    // The comparison matches &a, so &b is stored and the old pointer returned; the next exchange
    // therefore hands back &b.
    EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &b, &a), &a);
    EXPECT_EQ(InterlockedExchangePointer(&pointer, nullptr), &b);

    volatile LONG shared = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrement(&shared);
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(shared, 40000);
}

} // namespace
