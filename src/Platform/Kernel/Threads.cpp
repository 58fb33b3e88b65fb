/*
 * Runs threads behind waitable handles. CreateThread and RunThread meet through a shared
 * ThreadState: the new thread first publishes its id, then waits until it is marked as started,
 * and at the end stores its exit code and signals the handle. ResumeThread lifts that wait for a
 * suspended thread. WorkerClock is told of each creation, resumption and end, so these calls must
 * stay paired.
 */
#include "Platform/Kernel/Threads.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Kernel/ProcessesProcFs.h"
#include "Platform/Kernel/WorkerClock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace Platform {

namespace {

// Shared by the running thread and its handle, so either may go first.
struct ThreadState {
    // Guards started and id; finished and exitCode are atomic because handles read them without
    // the lock.
    std::mutex mutex;
    // Serves both directions: CreateThread waits on it for the id, and the new thread for started.
    std::condition_variable changed;
    bool started = false; // false while suspended
    DWORD id = 0;         // known once the thread runs
    std::atomic<bool> finished{false};
    std::atomic<DWORD> exitCode{STILL_ACTIVE};
};

class ThreadObject : public WaitableObject {
public:
    explicit ThreadObject(std::shared_ptr<ThreadState> state) : m_state(std::move(state)) {}

    WaitOutcome TryAcquire() override
    {
        return IsSignalled() ? WaitOutcome::Acquired : WaitOutcome::NotSignalled;
    }
    bool IsSignalled() override { return m_state->finished; }
    ThreadState& State() { return *m_state; }

private:
    std::shared_ptr<ThreadState> m_state;
};

void RunThread(const std::shared_ptr<ThreadState>& state, LPTHREAD_START_ROUTINE start, LPVOID parameter)
{
    WorkerClock::MarkCurrentThreadAsWorker();
    {
        std::unique_lock lock(state->mutex);
        // Published before the wait for started, or CreateThread would hang on a suspended thread.
        state->id = static_cast<DWORD>(ProcFs::CurrentThreadId());
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->started; });
    }
    state->exitCode = start(parameter);
    // Set after the exit code, so whoever sees finished also reads the final code. The WorkerClock
    // calls come later still, when the handle already counts as signalled.
    state->finished = true;
    WorkerClock::ObjectsChanged();
    WorkerClock::WorkerEnded();
}

} // namespace

} // namespace Platform

using namespace Platform;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (lpStartAddress == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto state = std::make_shared<ThreadState>();
    state->started = (dwCreationFlags & CREATE_SUSPENDED) == 0;
    // Comes before the thread exists, so that even a very short thread cannot report its end
    // before its creation.
    WorkerClock::WorkerCreated(state->started);
    try {
        // The detached thread holds its own copy of the pointer, so the state outlives a handle
        // closed early.
        std::thread(RunThread, state, lpStartAddress, lpParameter).detach();
    } catch (const std::system_error&) {
        // No thread will run to report its end, so the creation is balanced here with the same
        // started value.
        WorkerClock::WorkerEnded(state->started);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::unique_lock lock(state->mutex);
    // Thread ids are never 0 on Linux, so 0 can mean that the id is not yet known.
    state->changed.wait(lock, [&] { return state->id != 0; });
    if (lpThreadId != nullptr)
        *lpThreadId = state->id;
    return InsertHandle(std::make_shared<ThreadObject>(state));
}

DWORD ResumeThread(HANDLE hThread)
{
    const auto thread = LookupHandleAs<ThreadObject>(hThread);
    if (thread == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard lock(thread->State().mutex);
    const DWORD previous = thread->State().started ? 0 : 1;
    // Reported for the first resume only. The mutex is held, so the thread cannot go on before the
    // report is made.
    if (previous != 0)
        WorkerClock::WorkerResumed();
    thread->State().started = true;
    thread->State().changed.notify_all();
    return previous;
}

// A thread that itself returns 259 looks as if it still ran; the handle's signalled state tells
// the two apart.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    const auto thread = LookupHandleAs<ThreadObject>(hThread);
    if (thread == nullptr || lpExitCode == nullptr) {
        SetLastError(thread == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = thread->State().finished ? thread->State().exitCode.load() : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // The kernel's id, the same one RunThread stores, so both agree with what CreateThread hands
    // out.
    return static_cast<DWORD>(ProcFs::CurrentThreadId());
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

void GetCurrentThreadStackLimits(ULONG_PTR* LowLimit, ULONG_PTR* HighLimit)
{
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    pthread_attr_t attributes;
    // The attributes must be destroyed only when this call has filled them, hence the nesting.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &base, &size) == 0) {
            // The base is the lowest address: with base 0x1000 and size 0x800, high is 0x1800, the
            // first address outside.
            low = reinterpret_cast<ULONG_PTR>(base);
            high = low + size;
        }
        pthread_attr_destroy(&attributes);
    }
    if (LowLimit != nullptr)
        *LowLimit = low;
    if (HighLimit != nullptr)
        *HighLimit = high;
}
