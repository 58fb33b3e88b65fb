/*
 * Implements the Win32 mutex, event and wait calls. Creating or opening puts a SyncObject in the
 * handle table, over a backing in this process or a named one; the other calls look the handle up
 * and read or change the state through the backing's Update. No wait blocks on the object itself:
 * PollUntil repeats an attempt until it succeeds or the time is up. SetEvent and ReleaseMutex also
 * tell WorkerClock, where worker threads wait under the test clock.
 */
#include "Platform/Kernel/KernelObjects.h"

#include "Platform/Kernel/KernelObjectBacking.h"
#include "Platform/Kernel/WorkerClock.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace Platform {

namespace {

// A mutex or event handle: the waits and the state changes go to its backing.
class SyncObject : public WaitableObject {
public:
    SyncObject(KernelObjectKind kind, std::shared_ptr<KernelObjectBacking> backing)
        : m_kind(kind), m_backing(std::move(backing))
    {
    }

    KernelObjectKind Kind() const { return m_kind; }

    WaitOutcome TryAcquire() override
    {
        // Stays NotSignalled when Update finds the object gone, so the attempt counts as not
        // satisfied.
        WaitOutcome outcome = WaitOutcome::NotSignalled;
        // The identity is taken in the calling thread, since a mutex belongs to a thread and not
        // to a handle.
        const ThreadIdentity caller = CurrentThreadIdentity();
        m_backing->Update([&](KernelObjectState& state) { outcome = state.TryAcquire(caller); });
        return outcome;
    }

    bool IsSignalled() override
    {
        bool signalled = false;
        const ThreadIdentity caller = CurrentThreadIdentity();
        m_backing->Update([&](KernelObjectState& state) { signalled = state.IsSignalled(caller); });
        return signalled;
    }

    bool Update(const std::function<void(KernelObjectState&)>& change) { return m_backing->Update(change); }

private:
    KernelObjectKind m_kind;
    std::shared_ptr<KernelObjectBacking> m_backing;
};

DWORD OpenFailure(NamedKernelObject::OpenResult result)
{
    switch (result) {
    case NamedKernelObject::OpenResult::WrongKind:
        return ERROR_INVALID_HANDLE;
    case NamedKernelObject::OpenResult::NotFound:
        return ERROR_FILE_NOT_FOUND;
    case NamedKernelObject::OpenResult::NameTooLong:
        return ERROR_FILENAME_EXCED_RANGE;
    // Failed ends here, when the lock was not held or the state could not be saved. Created and
    // Opened do not: OpenOrCreate excludes them first.
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Creates (when `create`) or opens an object; an empty name is no name. NULL and the
// last error on failure.
HANDLE OpenOrCreate(LPCSTR name, const KernelObjectState& wanted, bool create)
{
    if (name == nullptr || *name == '\0') {
        if (!create) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Success is set too, so that a caller who checks for ERROR_ALREADY_EXISTS does not see an
        // older error.
        SetLastError(ERROR_SUCCESS);
        return InsertHandle(
            std::make_shared<SyncObject>(wanted.kind, std::make_shared<LocalKernelObject>(wanted)));
    }
    std::shared_ptr<NamedKernelObject> backing;
    const auto result = NamedKernelObject::Open(name, wanted.kind, create ? &wanted : nullptr, backing);
    if (result != NamedKernelObject::OpenResult::Created && result != NamedKernelObject::OpenResult::Opened) {
        SetLastError(OpenFailure(result));
        return nullptr;
    }
    SetLastError(result == NamedKernelObject::OpenResult::Opened && create ? ERROR_ALREADY_EXISTS
                                                                           : ERROR_SUCCESS);
    return InsertHandle(std::make_shared<SyncObject>(wanted.kind, std::move(backing)));
}

std::shared_ptr<SyncObject> SyncObjectOf(HANDLE handle, KernelObjectKind kind)
{
    auto object = LookupHandleAs<SyncObject>(handle);
    // SyncObject serves both kinds, so the cast alone would let SetEvent through on a mutex.
    if (object == nullptr || object->Kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

BOOL SetEventState(HANDLE handle, bool signalled)
{
    const auto event = SyncObjectOf(handle, KernelObjectKind::Event);
    if (event == nullptr)
        return FALSE;
    if (!event->Update([&](KernelObjectState& state) { state.signalled = signalled; })) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (signalled)
        WorkerClock::ObjectsChanged();
    return TRUE;
}

// Polls `attempt` until it gives a result other than WAIT_TIMEOUT or time runs out.
// A worker thread under the test clock waits for the clock instead, also when the
// test clock is enabled while it waits (what is left of its time then counts on the
// test clock).
template <typename Attempt> DWORD PollUntil(DWORD timeoutMs, Attempt attempt)
{
    using Ms = std::chrono::milliseconds;
    const bool worker = WorkerClock::IsWorkerThread();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Measured before the attempt, so one more attempt follows the moment the time runs out,
        // and a timeout of 0 gets exactly one.
        const auto waited = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start);
        if (timeoutMs != 0 && worker && TestClock::IsEnabled()) {
            std::optional<std::chrono::nanoseconds> testDeadline;
            // With a timeout of 500 ms, of which 200 have passed in real time, the deadline is 300
            // ms ahead on the test clock. INFINITE leaves it empty; an overdue wait gets 0, not a
            // negative rest.
            if (timeoutMs != INFINITE)
                testDeadline = TestClock::Elapsed() + std::max(Ms(timeoutMs) - waited, Ms(0));
            if (const auto result = WorkerClock::WaitOnTestClock(testDeadline, attempt))
                return *result;
            continue; // the test clock went away: on with the real one
        }
        const DWORD result = attempt();
        if (result != WAIT_TIMEOUT)
            return result;
        if (timeoutMs != INFINITE && waited >= Ms(timeoutMs))
            return WAIT_TIMEOUT;
        // A change that another process makes through the file wakes nobody here, so the loop
        // looks again after a millisecond.
        std::this_thread::sleep_for(Ms(1));
    }
}

} // namespace

} // namespace Platform

using namespace Platform;

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    KernelObjectState initial;
    initial.kind = KernelObjectKind::Mutex;
    // Counts only for a mutex created here: when the name already exists, the caller gets a handle
    // but not ownership.
    if (bInitialOwner) {
        initial.owner = CurrentThreadIdentity();
        initial.recursion = 1;
    }
    return OpenOrCreate(lpName, initial, true);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName)
{
    KernelObjectState wanted;
    wanted.kind = KernelObjectKind::Mutex;
    return OpenOrCreate(lpName, wanted, false);
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    const auto mutex = SyncObjectOf(hMutex, KernelObjectKind::Mutex);
    if (mutex == nullptr)
        return FALSE;
    const ThreadIdentity caller = CurrentThreadIdentity();
    bool owned = false;
    mutex->Update([&](KernelObjectState& state) {
        owned = state.owner && *state.owner == caller;
        // A mutex taken twice goes from 2 to 1 and keeps its owner; the second release reaches 0
        // and frees it.
        if (owned && --state.recursion == 0)
            state.owner.reset();
    });
    // `owned` is also false when the object is gone and the change never ran.
    if (!owned) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    WorkerClock::ObjectsChanged();
    return TRUE;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    KernelObjectState initial;
    initial.kind = KernelObjectKind::Event;
    initial.manualReset = bManualReset != FALSE;
    initial.signalled = bInitialState != FALSE;
    return OpenOrCreate(lpName, initial, true);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName)
{
    KernelObjectState wanted;
    wanted.kind = KernelObjectKind::Event;
    return OpenOrCreate(lpName, wanted, false);
}

BOOL SetEvent(HANDLE hEvent)
{
    return SetEventState(hEvent, true);
}

BOOL ResetEvent(HANDLE hEvent)
{
    return SetEventState(hEvent, false);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    // The shared pointer keeps the object alive through the wait, even if another thread closes
    // the handle.
    const auto object = LookupHandleAs<WaitableObject>(hHandle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return PollUntil(dwMilliseconds, [&] {
        switch (object->TryAcquire()) {
        case WaitOutcome::Acquired:
            return WAIT_OBJECT_0;
        case WaitOutcome::Abandoned:
            return WAIT_ABANDONED;
        default:
            return WAIT_TIMEOUT;
        }
    });
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // All handles are resolved before the first attempt, so one bad handle fails the call with
    // nothing acquired.
    std::vector<std::shared_ptr<WaitableObject>> objects;
    for (DWORD i = 0; i < nCount; ++i) {
        objects.push_back(LookupHandleAs<WaitableObject>(lpHandles[i]));
        if (objects.back() == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    if (!bWaitAll) {
        return PollUntil(dwMilliseconds, [&] {
            // The lowest index wins and later ones stay untouched: with the second and third of
            // three events signalled, the result is WAIT_OBJECT_0 + 1 and the third keeps its
            // signal.
            for (DWORD i = 0; i < nCount; ++i) {
                const WaitOutcome outcome = objects[i]->TryAcquire();
                if (outcome == WaitOutcome::Acquired)
                    return WAIT_OBJECT_0 + i;
                if (outcome == WaitOutcome::Abandoned)
                    return WAIT_ABANDONED_0 + i;
            }
            return WAIT_TIMEOUT;
        });
    }
    return PollUntil(dwMilliseconds, [&] {
        // First a look that changes nothing: if one object is not signalled, none is taken and the
        // next poll starts over.
        for (const auto& object : objects) {
            if (!object->IsSignalled())
                return WAIT_TIMEOUT;
        }
        bool abandoned = false;
        // TryAcquire stands left of ||, so it runs for each object even after an abandoned one was
        // found.
        for (const auto& object : objects)
            abandoned = object->TryAcquire() == WaitOutcome::Abandoned || abandoned;
        return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
    });
}
