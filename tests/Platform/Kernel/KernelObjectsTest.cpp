/*
 * Tests mutexes, events, waits and handles, first within one process and then between a parent and
 * a child. Named objects are reached through separate handles and last until the final one is
 * closed. A mutex belongs to a thread, so the tests use extra threads or a child process to see it
 * from outside. The tests between processes create the shared event before starting the child,
 * because the child only opens it.
 */
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Threads.h"
#include "Platform/Win32/LastError.h"

#include "Platform/ChildProcessHelper.h"
#include "Platform/Kernel/KernelObjectsFolder.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// --- In one process ---------------------------------------------------------------

TEST(NamedObjects, SecondCreateReportsAlreadyExistsAndLastCloseEndsTheObject)
{
    HANDLE first = CreateMutexA(nullptr, FALSE, "Tarnwick Screensaver mutex");
    ASSERT_NE(first, nullptr);
    // Success must be reported explicitly, since callers tell the first instance from a later one
    // by this code alone.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutexA(nullptr, TRUE, "Tarnwick Screensaver mutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // A third handle, obtained by opening instead of creating, keeps the object alive in the same
    // way. The name is free only after all three are closed.
    HANDLE opened = OpenMutexA(SYNCHRONIZE, TRUE, "Tarnwick Screensaver mutex");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(opened));

    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Tarnwick Screensaver mutex"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE again = CreateMutexA(nullptr, TRUE, "Tarnwick Screensaver mutex");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST(NamedObjects, MutexesAndEventsShareOneNamespace)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "shared name");
    ASSERT_NE(event, nullptr);
    // The name is taken by an object of another kind, so this fails outright instead of returning
    // a handle with ERROR_ALREADY_EXISTS.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "shared name"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "shared name"), nullptr);
    EXPECT_EQ(OpenEventA(EVENT_MODIFY_STATE, FALSE, "no such event"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(ReleaseMutex(event)) << "an event is not a mutex";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

TEST(Mutexes, OwnerMayTakeItAgainOthersWaitUntilFullyReleased)
{
    // The cast gives both list entries one type, without which the loop variable's list could not
    // be deduced. Unnamed and named mutexes must behave alike.
    for (const char* name : {static_cast<const char*>(nullptr), "recursive mutex"}) {
        SCOPED_TRACE(name == nullptr ? "unnamed" : name);
        HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
        ASSERT_NE(mutex, nullptr);
        // Creation with TRUE already took the mutex once, so this raises the count to two and two
        // releases are needed.
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the owner takes it again";

        // Both start with the opposite of what is expected, so a value the thread did not write
        // would fail the checks.
        DWORD otherResult = 0;
        BOOL otherRelease = TRUE;
        // Ownership goes by thread, so another thread is needed to be refused. Joining it at once
        // makes its results readable here.
        std::thread([&] {
            otherResult = WaitForSingleObject(mutex, 0);
            otherRelease = ReleaseMutex(mutex);
        }).join();
        EXPECT_EQ(otherResult, WAIT_TIMEOUT);
        EXPECT_FALSE(otherRelease);

        // The count drops from two to one, so the other thread must still time out. The next
        // release frees the mutex, and one more fails because nobody owns it.
        EXPECT_TRUE(ReleaseMutex(mutex));
        std::thread([&] { otherResult = WaitForSingleObject(mutex, 0); }).join();
        EXPECT_EQ(otherResult, WAIT_TIMEOUT) << "still held once";
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
        CloseHandle(mutex);
    }
}

TEST(Mutexes, MutexOfAThreadThatEndedIsAbandoned)
{
    for (const char* name : {static_cast<const char*>(nullptr), "abandoned in process"}) {
        SCOPED_TRACE(name == nullptr ? "unnamed" : name);
        HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
        // The thread ends without releasing the mutex, which is what makes it abandoned.
        std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
        // WAIT_ABANDONED still hands over ownership. Together with the next wait this thread holds
        // the mutex twice, hence the two releases.
        EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "taken over: no longer abandoned";
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_TRUE(ReleaseMutex(mutex));
        CloseHandle(mutex);
    }
}

TEST(Events, AutoResetSatisfiesOneWaitManualResetStaysSet)
{
    for (const char* name : {static_cast<const char*>(nullptr), "event"}) {
        SCOPED_TRACE(name == nullptr ? "unnamed" : name);
        // The arguments ask for automatic reset and a signalled start, so the first wait succeeds
        // and uses up the signal.
        HANDLE autoReset = CreateEventA(nullptr, FALSE, TRUE, name);
        EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0) << "created signalled";
        EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(SetEvent(autoReset));
        EXPECT_TRUE(SetEvent(autoReset));
        EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(autoReset, 10), WAIT_TIMEOUT) << "two sets are one signal";
        CloseHandle(autoReset);
    }
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    CloseHandle(manual);
}

TEST(Events, WaitReturnsWhenAnotherThreadSets)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "set later");
    // The pause makes it likely that the main thread is already waiting. If it is not, the event
    // stays set until the wait takes it, so the result is the same.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(event);
    });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    setter.join();
    CloseHandle(event);
}

TEST(Waits, MultipleObjectsAnyAndAll)
{
    // The first event is reset by hand and the second automatically, and the checks below depend
    // on this difference.
    HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    // The successful wait above has reset this event, so it must be set again.
    SetEvent(events[1]);
    // A wait for all that times out must not use up events[1]. Setting only events[0] afterwards
    // is enough for the next wait to succeed, which proves it.
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT) << "the first is not set";
    SetEvent(events[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT)
        << "the wait for all consumed the auto-reset event";
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0) << "the lowest index wins";

    // events[0] is still set, yet one unknown handle makes the whole wait fail.
    HANDLE withBad[2] = {events[0], reinterpret_cast<HANDLE>(0x7777)};
    EXPECT_EQ(WaitForMultipleObjects(2, withBad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

TEST(Handles, ClosedOrUnknownHandlesFail)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(event));
    // No handle is created in between, so the value cannot already stand for a new object.
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST(NamedObjects, LiveInTheSessionFolderWhileAHandleIsOpen)
{
    const auto folder = TestSupport::SandboxRoot() / "objects";
    EXPECT_EQ(Platform::KernelObjectsFolder(), folder);
    // Counts only entries with the prefix "object-", so other files in the folder do not matter.
    const auto objectFiles = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().filename().string().starts_with("object-") ? 1 : 0;
        return count;
    };
    // The checks compare with this starting count, so objects left open elsewhere do not disturb
    // them.
    const int before = objectFiles();
    // The name has characters that a file name cannot hold or that have special meanings, and it
    // must still give exactly one file.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "Global\\odd/name: with * characters");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(objectFiles(), before + 1);
    CloseHandle(event);
    EXPECT_EQ(objectFiles(), before);
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, std::string(300, 'n').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

// --- Between processes ------------------------------------------------------------

const char* const kChildMutex = "Tarnwick Animated Wallpaper mutex";

// The child must be the first to create the mutex, hence the check for ERROR_SUCCESS. It signals
// only once it owns the mutex, so the parent cannot look too early.
const TestSupport::ChildProcessBody kHoldMutexUntilKilledChild("HoldMutexUntilKilled", [] {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kChildMutex);
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "child ready");
    ASSERT_NE(ready, nullptr);
    SetEvent(ready);
    // Returning would end the process by itself, and the parent could no longer see the exit code
    // it passes when killing it.
    std::this_thread::sleep_for(std::chrono::seconds(60)); // until the parent ends this process
});

const TestSupport::ChildProcessBody kSetEventOnceChild("SetEventOnce", [] {
    HANDLE quit = OpenEventA(EVENT_MODIFY_STATE, FALSE, "Tarnwick Screensaver event");
    ASSERT_NE(quit, nullptr);
    ASSERT_TRUE(SetEvent(quit));
    CloseHandle(quit);
});

TEST(KernelObjectsBetweenProcesses, MutexOfAKilledChildIsAbandonedAndGoesWithTheLastHandle)
{
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, "child ready");
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("HoldMutexUntilKilled");
    ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);

    // Asking for ownership has no effect on a mutex that already exists. The timeout below shows
    // that the child still holds it.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kChildMutex);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT) << "the child owns it";

    ASSERT_TRUE(TerminateProcess(child.hProcess, 9));
    // The kill may take effect after a delay, so this wait has a generous limit. It also makes
    // this thread the owner, which is why the release below succeeds.
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED);
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 9u);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(mutex));

    // The child's handle went with its process and the parent has closed its own, so the name must
    // be gone.
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, TRUE, kChildMutex), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE fresh = CreateMutexA(nullptr, TRUE, kChildMutex);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fresh);
    CloseHandle(ready);
}

TEST(KernelObjectsBetweenProcesses, AutoResetEventSetOnceSatisfiesExactlyOneWait)
{
    HANDLE quit = CreateEventA(nullptr, FALSE, FALSE, "Tarnwick Screensaver event");
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("SetEventOnce");
    ASSERT_EQ(ChildProcessTest::FinishChild(child), 0u);
    // The child has ended and closed its handle, but the parent's handle keeps the object and its
    // signal alive.
    EXPECT_EQ(WaitForSingleObject(quit, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(quit, 0), WAIT_TIMEOUT);
    CloseHandle(quit);
}

} // namespace
